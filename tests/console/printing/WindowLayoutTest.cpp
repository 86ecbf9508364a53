// The receipt and ticket settings windows and the about box at the resolution
// this process runs at (the build runs it at 96 and at 144 dots per inch):
// every control shows whole, no two meet, and all lie inside the window.
#include "console/printing/frmReceiptPrepaidCard.h"
#include "console/about/frmAbout.h"
#include "tests/console/printing/PrintingFixture.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ov::console::test {
namespace {

// What a control needs to show whole: its size hint; a box that is typed in
// scrolls its text, so only its least width (and a scrolling box's least
// height) counts; a picture stretched to its place needs nothing.
QSize wholeSize(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control); label && label->hasScaledContents())
        return {0, 0};
    if (qobject_cast<const QAbstractScrollArea*>(&control))
        return control.minimumSizeHint();
    const auto* combo = qobject_cast<const QComboBox*>(&control);
    if (qobject_cast<const QLineEdit*>(&control) || (combo && combo->isEditable()))
        return {control.minimumSizeHint().width(), control.sizeHint().height()};
    return control.sizeHint();
}

void expectEveryControlWhole(const QWidget& window)
{
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(controls.isEmpty());
    for (const QWidget* control : controls) {
        if (control->isHidden())
            continue;
        const QString name = control->objectName();
        const QSize needed = wholeSize(*control);
        EXPECT_GE(control->width(), needed.width()) << name.toStdString();
        EXPECT_GE(control->height(), needed.height()) << name.toStdString();
        EXPECT_TRUE(window.rect().contains(control->geometry())) << name.toStdString();
        for (const QWidget* other : controls) {
            if (other != control && !other->isHidden()) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << name.toStdString() << " meets " << other->objectName().toStdString();
            }
        }
    }
}

class WindowLayout : public PrintingFixture {
protected:
    void SetUp() override
    {
        PrintingFixture::SetUp();
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
        ASSERT_GT(dpi, 0) << "run by the build with QT_FONT_DPI";
        QWidget probe;
        ASSERT_EQ(probe.logicalDpiY(), dpi);
    }
};

TEST_F(WindowLayout, TheReceiptAndTicketSettingsShowEveryControlWhole)
{
    SCOPED_TRACE("receipt");
    expectEveryControlWhole(PrintSettingsWindows::receipt());
    SCOPED_TRACE("tickets");
    expectEveryControlWhole(PrintSettingsWindows::prepaidCard());
}

TEST_F(WindowLayout, TheAboutBoxShowsEveryControlWhole)
{
    frmAbout box(nullptr);
    expectEveryControlWhole(box);
    // Its OK button stays below the version line and the rule, as designed.
    const QWidget* version = box.findChild<QWidget*>(QStringLiteral("lblVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_GT(box.cmdOK()->y(), version->geometry().bottom());
}

} // namespace
} // namespace ov::console::test
