// The receipt and ticket settings windows against a temporary settings file.
#include "console/printing/frmReceipt.h"
#include "console/printing/frmReceiptPrepaidCard.h"
#include "console/mainwindow/frmMain.h"
#include "tests/console/printing/PrintingFixture.h"

#include <QAction>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace ov::console::test {
namespace {

// What tells the two windows apart in these tests.
struct WindowCase {
    const char* name;
    // Returns the window, loading it without showing it when it is not loaded yet.
    PrintSettingsWindow& (*load)();
    const char* section;
    // How many value names OK leaves in the section.
    int values;
    // The first entry belongs to the header, the font that cmdFont_Click(0) chooses.
    QStringList fontSections;
    const char* customerInclude;   // the value name of chkCustomer
};

const WindowCase Windows[] = {
    {"receipt", [] () -> PrintSettingsWindow& { return PrintSettingsWindows::receipt(); }, "ReceiptPrinting", 27,
     {u"FontHeader"_s, u"FontFooter"_s, u"FontDetails"_s}, "IncludeCustomer"},
    {"ticket", [] () -> PrintSettingsWindow& { return PrintSettingsWindows::prepaidCard(); }, "PrepaidCardPrinting", 32,
     {u"PrepaidCardFontHeader"_s, u"PrepaidCardFontFooter"_s, u"PrepaidCardFontDetails"_s}, "IncludeService"},
};

// Finds a child control by its object name. A missing one is recorded as a failure but still
// returned as null, so callers that use the result directly depend on the name being right.
template <class Widget>
Widget* control(PrintSettingsWindow& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

FontDialogChoice arialBold12()
{
    FontDialogChoice c;
    c.faceName = u"Arial"_s;
    c.weight = 700;
    // 120 tenths are the 12 points that the font test expects in the store.
    c.pointSizeTenths = 120;
    return c;
}

class PrintSettingsWindowTest : public PrintingFixture {};

TEST_F(PrintSettingsWindowTest, NothingStoredShowsTheDefaultsAndOkWritesEveryValueButNoFont)
{
    const QString stars(37, u'*');
    for (const WindowCase& w : Windows) {
        SCOPED_TRACE(w.name);
        PrintSettingsWindow& window = w.load();
        EXPECT_FALSE(window.isVisible()) << "loaded by a printing: not shown";
        EXPECT_EQ(window.text(u"NColumns"_s), u"40"_s);
        // The default header starts with a line break and the default footer does not; both use
        // \r\n between lines.
        EXPECT_EQ(window.text(u"Header"_s), u"\r\n"_s + stars + u"\r\n"_s + QString(16, u' ') + u"Company Name\r\n"_s + stars);
        EXPECT_EQ(window.text(u"Footer"_s), stars + u"\r\nBottom Of Receipt Message\r\n"_s + stars);
        EXPECT_TRUE(window.isOn(QString::fromLatin1(w.customerInclude)));
        EXPECT_FALSE(window.isOn(u"IncludeTax"_s));
        EXPECT_EQ(window.printerName(), u"Desk"_s) << "the current printer";
        EXPECT_EQ(control<QComboBox>(window, "cbPrinter")->count(), 3);
        EXPECT_EQ(control<QLineEdit>(window, "txtCustomer")->font().family(), u"Courier New"_s);
        // OK with nothing edited still writes each setting, so the defaults shown above become
        // stored values.
        window.cmdOk_Click();
        const QStringList names = storedNames(QString::fromLatin1(w.section));
        // An exact count, so a setting added to or dropped from a window has to be changed in its
        // WindowCase too. The printer is expected as the last name.
        EXPECT_EQ(names.size(), w.values) << names.join(u',');
        EXPECT_EQ(names.last(), u"Printer"_s);
        // Fonts are the exception: their sections stay empty until a font has been chosen, even
        // though OK was pressed.
        for (const QString& section : w.fontSections)
            EXPECT_TRUE(storedNames(section).isEmpty()) << section;
        EXPECT_TRUE(window.isUnloaded());
    }
    EXPECT_EQ(stored(u"PrepaidCardPrinting"_s, u"Customer"_s), u"Customer ID"_s);
    EXPECT_EQ(stored(u"PrepaidCardPrinting"_s, u"AccountExpiration"_s), u"Account Expiration (Days)"_s);
}

// A header or footer is several lines, and ov2004.conf holds one a value: OK
// stores it with its breaks written out, the next load shows it as typed, and
// a value stored in that form before (by an earlier console) reads the same.
TEST_F(PrintSettingsWindowTest, AHeaderOfSeveralLinesIsStoredOnOneLineAndReadBackAsTyped)
{
    // Backslashes are doubled as well as breaks written out. Otherwise the \n inside
    // "C:\games\new" could not be told from a line break when the value is read back.
    const struct {
        const char* typed;
        const char* line; // as the file holds it
    } cases[] = {
        {"***\r\n  Cafe Nord\r\n***", "***\\r\\n  Cafe Nord\\r\\n***"},
        {"Share C:\\games\\new", "Share C:\\\\games\\\\new"},
        {"\r\n\r\nlast", "\\r\\n\\r\\nlast"},
        {"one line", "one line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        PrintSettingsWindow& window = PrintSettingsWindows::receipt();
        // The text edit takes its breaks as \n, while the window's text() gives them as \r\n, so
        // the typed form is converted on the way in only.
        control<QPlainTextEdit>(window, "txtHeader")->setPlainText(QString(typed).replace(u"\r\n"_s, u"\n"_s));
        window.cmdOk_Click();
        EXPECT_EQ(stored(u"ReceiptPrinting"_s, u"Header"_s), QString::fromLatin1(c.line));
        // OK has unloaded the window, so this call loads a new one from the file instead of
        // showing text still in memory.
        EXPECT_EQ(PrintSettingsWindows::receipt().text(u"Header"_s), typed);
        // Unloads the window without writing, so the next case starts from a fresh load.
        PrintSettingsWindows::receipt().cmdCancel_Click();
    }
    // Written straight into the store, without a window. The backslashes are doubled for C++ only:
    // the file holds \r\n and \0 as typed characters, and reading turns the latter into a null
    // character.
    store(u"PrepaidCardPrinting"_s, u"Footer"_s, u"\\r\\nThank you\\0"_s);
    EXPECT_EQ(PrintSettingsWindows::prepaidCard().text(u"Footer"_s), u"\r\nThank you"_s + QChar(u'\0'));
}

TEST_F(PrintSettingsWindowTest, AChosenFontIsStoredByOkAndShownAfterTheNextLoad)
{
    for (const WindowCase& w : Windows) {
        SCOPED_TRACE(w.name);
        // One answer for each of the two font clicks below: a choice, then a cancel.
        fonts.answers = {arialBold12(), std::nullopt};
        PrintSettingsWindow& window = w.load();
        window.cmdFont_Click(0);
        window.cmdFont_Click(0);   // cancelled: the first choice stays
        EXPECT_EQ(window.fontOf(u"txtHeader"_s).family(), u"Arial"_s);
        window.cmdOk_Click();
        const QString section = w.fontSections.at(0);
        // The whole list is compared, so both the names and their order are fixed.
        EXPECT_EQ(storedNames(section), (QStringList{u"Name"_s, u"Size"_s, u"CharSet"_s, u"Bold"_s, u"Italic"_s,
                                                     u"StrikeOut"_s, u"UnderLine"_s}));
        // Bold is stored as the word True, not as a number like the check boxes.
        EXPECT_EQ(stored(section, u"Bold"_s), u"True"_s);
        EXPECT_EQ(stored(section, u"Size"_s), u"12"_s);
        // Without this, load() could hand back a window that still holds the font in memory, and
        // the store would not be tested.
        PrintSettingsWindows::destroyAll();
        PrintSettingsWindow& again = w.load();
        const QFont shown = again.fontOf(u"txtHeader"_s);
        EXPECT_EQ(shown.family(), u"Arial"_s);
        EXPECT_TRUE(shown.bold());
        EXPECT_EQ(shown.pointSize(), 12);
        EXPECT_EQ(again.fontOf(u"txtFooter"_s).family(), u"Courier New"_s) << "no footer font chosen";
    }
}

TEST_F(PrintSettingsWindowTest, CancelEscapeAndTheCloseBoxWriteNothing)
{
    // The button, reject(), which Escape calls in a Qt dialog, and closing the window all have to
    // end in the same way.
    const std::function<void(PrintSettingsWindow&)> closings[] = {
        [](PrintSettingsWindow& w) { w.cmdCancel_Click(); },
        [](PrintSettingsWindow& w) { w.reject(); },
        [](PrintSettingsWindow& w) { w.close(); },
    };
    for (const auto& closeWindow : closings) {
        PrintSettingsWindows::showReceipt();
        PrintSettingsWindow& window = PrintSettingsWindows::receipt();
        EXPECT_TRUE(window.isVisible());
        // An edit that differs from the default, so a closing that wrote or kept anything would be
        // noticed.
        control<QLineEdit>(window, "txtBill")->setText(u"Invoice"_s);
        closeWindow(window);
        // Asked before receipt() is called again, since that call would load the window and hide
        // the answer.
        EXPECT_FALSE(PrintSettingsWindows::receiptLoaded());
        EXPECT_TRUE(storedNames(u"ReceiptPrinting"_s).isEmpty());
        // The store is still empty, so the new load shows the default caption and not "Invoice".
        EXPECT_EQ(PrintSettingsWindows::receipt().text(u"BillNo"_s), u"Bill No"_s) << "the next load reads the store";
        PrintSettingsWindows::destroyAll();
    }
}

TEST_F(PrintSettingsWindowTest, StoredCheckStatesAndAPrinterNoLongerInstalled)
{
    struct Case {
        const char* stored;
        Qt::CheckState want;   // the default of chkHeader is checked
    };
    // The numbers 0, 1 and 2 are the three check states. Anything else, a number out of range like
    // 7 or a word like "yes", falls back to the control's default, which is checked here.
    const Case cases[] = {{"0", Qt::Unchecked}, {"1", Qt::Checked}, {"2", Qt::PartiallyChecked},
                          {"7", Qt::Checked}, {"yes", Qt::Checked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store(u"ReceiptPrinting"_s, u"IncludeHeader"_s, QString::fromLatin1(c.stored));
        store(u"ReceiptPrinting"_s, u"Printer"_s, u"Gone"_s);
        PrintSettingsWindow& window = PrintSettingsWindows::receipt();
        EXPECT_EQ(control<QCheckBox>(window, "chkHeader")->checkState(), c.want);
        // This can fail only for the stored 2; for the other cases the second half is already
        // false.
        EXPECT_FALSE(window.isOn(u"IncludeHeader"_s) && c.want == Qt::PartiallyChecked) << "greyed is not on";
        // The stored name is kept although no such printer is in the list, so opening the window
        // does not silently move printing to another one. The list itself still starts with an
        // installed printer.
        EXPECT_EQ(window.printerName(), u"Gone"_s);
        EXPECT_EQ(control<QComboBox>(window, "cbPrinter")->itemText(0), u"Desk"_s);
        PrintSettingsWindows::destroyAll();
    }
}

// An "Include" box is set or cleared by the operator's click or Space; a
// stored greyed box goes to set; the greyed state is never made by hand, and
// OK stores what the box shows.
TEST_F(PrintSettingsWindowTest, AClickOrSpaceSetsOrClearsAnIncludeBoxAndNeverGreysIt)
{
    struct Case {
        const char* stored;
        const char* afterOne; // what the box stands for after one press (and after three)
        const char* afterTwo;
    };
    // From a stored 2 the presses give 1, 0, 1. After the first press only two states are left, so
    // the third press always brings back the state of the first.
    const Case cases[] = {{"1", "0", "1"}, {"0", "1", "0"}, {"2", "1", "0"}};
    // The click goes near the left edge at half height, where a check box draws its indicator in a
    // left-to-right layout.
    const struct {
        const char* name;
        void (*press)(QCheckBox*);
    } inputs[] = {
        {"click", [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }},
        {"Space", [](QCheckBox* box) { QTest::keyClick(box, Qt::Key_Space); }},
    };
    for (const auto& input : inputs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(input.name) + " from " + c.stored);
            store(u"ReceiptPrinting"_s, u"IncludeDate"_s, QString::fromLatin1(c.stored));
            PrintSettingsWindows::showReceipt();
            PrintSettingsWindow* window = &PrintSettingsWindows::receipt();
            // Mouse and key events are sent to a real window, so it has to be on the screen first.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            auto* box = control<QCheckBox>(*window, "chkDate");
            ASSERT_TRUE(box);
            // Two presses in one showing, then OK stores the box as it shows.
            input.press(box);
            EXPECT_NE(box->checkState(), Qt::PartiallyChecked);
            EXPECT_EQ(window->isOn(u"IncludeDate"_s), QByteArray(c.afterOne) == "1");
            input.press(box);
            EXPECT_NE(box->checkState(), Qt::PartiallyChecked);
            EXPECT_EQ(window->isOn(u"IncludeDate"_s), QByteArray(c.afterTwo) == "1");
            // This third press leaves the box as after the first one, which is why the stored
            // value is compared with afterOne.
            input.press(box);
            window->cmdOk_Click();
            EXPECT_EQ(stored(u"ReceiptPrinting"_s, u"IncludeDate"_s), QString::fromLatin1(c.afterOne));
            // The next case stores another value, and only a new load reads it.
            PrintSettingsWindows::destroyAll();
        }
    }
}

TEST_F(PrintSettingsWindowTest, AWindowShownAgainKeepsItsContent)
{
    // Loaded but not shown, as a printing does it.
    PrintSettingsWindow& loadedByPrinting = PrintSettingsWindows::prepaidCard();
    control<QLineEdit>(loadedByPrinting, "txtPassword")->setText(u"PIN"_s);
    PrintSettingsWindows::showPrepaidCard();
    // The same address means that showing reused the loaded window; a second one would have lost
    // the unsaved "PIN".
    EXPECT_EQ(&PrintSettingsWindows::prepaidCard(), &loadedByPrinting);
    EXPECT_TRUE(loadedByPrinting.isVisible());
    EXPECT_EQ(loadedByPrinting.text(u"Password"_s), u"PIN"_s);
    EXPECT_EQ(loadedByPrinting.windowTitle(), u"Ticket Settings"_s);
    EXPECT_FALSE(loadedByPrinting.parentWidget()) << "no owner";
}

TEST_F(PrintSettingsWindowTest, TheViewItemsShowTheirWindowsAndALoadedOneUnchanged)
{
    frmMain main;
    main.menuItem(u"mnuViewReceipt"_s)->trigger();
    // Asked before receipt() below, which would load the window itself and make the menu item look
    // as if it worked.
    ASSERT_TRUE(PrintSettingsWindows::receiptLoaded());
    PrintSettingsWindow& receipt = PrintSettingsWindows::receipt();
    EXPECT_TRUE(receipt.isVisible());
    EXPECT_FALSE(receipt.parentWidget());
    control<QLineEdit>(receipt, "txtBill")->setText(u"Invoice"_s);
    // Hiding does not unload the window, so the second trigger has to bring back the same one with
    // its unsaved text.
    receipt.hide();
    main.menuItem(u"mnuViewReceipt"_s)->trigger();
    EXPECT_EQ(&PrintSettingsWindows::receipt(), &receipt);
    EXPECT_EQ(receipt.text(u"BillNo"_s), u"Invoice"_s);
    // The receipt item must not load the ticket window along with its own.
    EXPECT_FALSE(PrintSettingsWindows::prepaidCardLoaded());
    main.menuItem(u"mnuViewPrepaidCardSettings"_s)->trigger();
    EXPECT_TRUE(PrintSettingsWindows::prepaidCard().isVisible());
}

} // namespace
} // namespace ov::console::test
