#include "MainWindowTestSupport.h"

#include "console/shell/frmMainCaptions.h"

#include <QMenuBar>
#include <QStatusBar>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

QString marked(std::int16_t number, const QString& text)
{
    return QStringLiteral("[%1]").arg(number) + text;
}

bool isMarked(const QString& text)
{
    return text.startsWith(QLatin1Char('['));
}

// Every text of the menu bar, the menus' own titles included.
void collectMenuTexts(const QList<QAction*>& actions, QStringList& texts)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        if (QMenu* sub = action->menu())
            collectMenuTexts(sub->actions(), texts);
    }
}

TEST_F(MainWindowTest, EveryCaptionPassesTheLookupAndTheWrittenCaptionsDoNot)
{
    frmMain window;
    applyCaptions(window, &marked);

    QStringList menuTexts;
    collectMenuTexts(window.menuBar()->actions(), menuTexts);
    const QStringList written = {QStringLiteral("Refresh "),     QStringLiteral("&Quick Logon"), QStringLiteral("Clean Up"),
                                 QStringLiteral("Properties"),   QStringLiteral("C&ustomer"),    QStringLiteral("&Bills"),
                                 QStringLiteral("<none>"),       QStringLiteral("<none>"),       QStringLiteral("Recent Bills"),
                                 QStringLiteral("Contents"),     QStringLiteral("Seach for Help on")};
    QStringList unmarked;
    for (const QString& text : menuTexts) {
        if (!isMarked(text))
            unmarked << text;
    }
    EXPECT_EQ(unmarked, written);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("[800]Orvane"));
    EXPECT_EQ(window.lblMain()->text(), QStringLiteral("[801]Da Rade"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblNewCard"))->text(), QStringLiteral("[7023]Customer Tickets"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblOpenBills"))->text(), QStringLiteral("[803]Open Bills"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuViewOptions"))->text(), QStringLiteral("[215]Options..."));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuWorkstationPaid"))->text(), QStringLiteral("[7020]Payment"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuOpenBillsContinue"))->text(), QStringLiteral("[7018]Continue on..."));

    for (int position = 1; position <= 16; ++position) {
        QAction* button = window.toolButtonAt(position);
        SCOPED_TRACE(position);
        ASSERT_NE(button, nullptr);
        if (button->isSeparator())
            continue;
        EXPECT_TRUE(isMarked(button->toolTip())) << button->toolTip().toStdString();
        EXPECT_EQ(isMarked(button->text()), position != 14) << button->text().toStdString();
    }
    EXPECT_EQ(window.toolButtonAt(14)->text(), QStringLiteral("Clean Up"));
    EXPECT_EQ(window.statusPanel(1)->text(), QStringLiteral("[216]No Active Shift"));
    EXPECT_EQ(window.statusPanel(4)->text(), QStringLiteral("[331]Order Request"));
    EXPECT_EQ(window.statusPanel(3)->toolTip(), QStringLiteral("[332]View all Order Request"));
    EXPECT_EQ(window.statusPanel(3)->text(), QString());
}

TEST_F(MainWindowTest, TheLoadedWindowShowsTheDesignedTexts)
{
    frmMain& main = ConsoleWindows::main();
    const struct {
        const char* item;
        const char* text;
    } items[] = {{"mnuFile", "File"},
                 {"mnuViewOptions", "Options..."},
                 {"mnuViewReceipt", "Receipt Settings..."},
                 {"mnuViewPrepaidCardSettings", "Tickets Settings..."},
                 {"mnuWorkstationCleanUp", "Close All Applications"},
                 {"mnuWorkstationsClean", "Clean Up"},
                 {"mnuQuickLogon", "&Quick Logon"}};
    for (const auto& item : items)
        EXPECT_EQ(main.menuItem(QLatin1String(item.item))->text(), QLatin1String(item.text)) << item.item;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Orvane"));
    EXPECT_EQ(main.toolButtonAt(14)->toolTip(), QStringLiteral("Close all applications on the workstation"));
    EXPECT_EQ(main.toolButtonAt(16)->text(), QStringLiteral("View Orders"));
    EXPECT_EQ(main.toolButtonAt(16)->toolTip(), QStringLiteral("View Orders"));
    EXPECT_EQ(main.statusPanel(1)->text(), QStringLiteral("No Active Shift"));
    EXPECT_EQ(main.statusPanel(4)->text(), QStringLiteral("Order Request"));
}

TEST_F(MainWindowTest, HiddenMenusAndItemsStayHiddenAtStart)
{
    frmMain& main = ConsoleWindows::main();
    for (const char* name : {"mnuViewRefresh", "mnuQuickLogon", "mnuWorkstationLogoff", "mnuWorkstationEnable",
                             "mnuWorkstationDisable", "mnumnWorkstationmnProperties", "mnuCustomer", "mnuOpenBills",
                             "mnuRecentBills", "mnuHelpContents", "mnuHelpSearchForHelpOn"})
        EXPECT_FALSE(main.menuItem(QLatin1String(name))->isVisible()) << name;
    for (const char* name : {"mnuFile", "mnuView", "mnuWorkstation", "mnuCustomers", "mnuShifts", "mnuHelp", "mnuHelpAbout"})
        EXPECT_TRUE(main.menuItem(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuViewStatusBar"))->isChecked());
}

} // namespace
