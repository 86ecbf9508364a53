#include "console/printing/PrintSettingsWindow.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/RegistryModule.h"
#include "console/dialogs/DialogGeometry.h"
#include "console/printing/ConsolePrinters.h"
#include "console/printing/ConsoleFontChooser.h"
#include "console/printing/IncludeCheckBox.h"
#include "console/printing/MultiLineSetting.h"
#include "console/printing/ReceiptFontSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace ov::console {

using namespace Qt::StringLiterals;
using RegistryModule::GetRegSetting;
using RegistryModule::SaveRegSetting;

namespace {

constexpr qreal DesignPointSize = 8.25;

QFont designFont()
{
    QFont font(u"Courier New"_s);
    font.setPointSizeF(DesignPointSize);
    return font;
}

// The stored number of a check box's state: "1" checked, "2" greyed.
QString stateText(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return u"1"_s;
    case Qt::PartiallyChecked: return u"2"_s;
    default: return u"0"_s;
    }
}

// A stored state that is not 0, 1 or 2 leaves the box as it was.
void setStateText(QCheckBox* box, const QString& text)
{
    const std::optional<std::int16_t> state = toInteger(Variant(text.trimmed()));
    if (state == 0)
        box->setCheckState(Qt::Unchecked);
    else if (state == 1)
        box->setCheckState(Qt::Checked);
    else if (state == 2)
        box->setCheckState(Qt::PartiallyChecked);
}

} // namespace

PrintSettingsWindow::PrintSettingsWindow(PrintSettingsDefinition definition) : definition_(std::move(definition))
{
    setWindowTitle(definition_.caption);
    setModal(false);
    createControls();
    ChangeLang::ApplyLanguage(this);
    fitLayout();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QRect PrintSettingsWindow::pixels(const QRect& twips) const
{
    const qreal dpi = logicalDpiY();
    return {twipsToPixels(twips.x(), dpi), twipsToPixels(twips.y(), dpi), twipsToPixels(twips.width(), dpi),
            twipsToPixels(twips.height(), dpi)};
}

void PrintSettingsWindow::design(QWidget* widget, const QRect& twips)
{
    const QRect placed = pixels(twips);
    widget->setGeometry(placed);
    designed_.push_back({widget, placed});
}

// The design's sizes hold the design's font; a wider or taller one grows the
// window so that every control shows whole.
void PrintSettingsWindow::fitLayout()
{
    const DesignedLayout layout(designed_, pixels({0, 0, definition_.widthTwips, definition_.heightTwips}).size());
    resize(layout.apply());
}

void PrintSettingsWindow::createControls()
{
    for (const SettingControl& control : definition_.controls) {
        QWidget* widget = createControl(control);
        widget->setObjectName(control.name);
        design(widget, control.twips);
        byValueName_.insert(control.valueName.toLower(), widget);
    }
    // A label takes the size of its caption.
    for (const SettingLabel& label : definition_.labels) {
        auto* widget = new QLabel(label.text, this);
        widget->setObjectName(label.name);
        design(widget, {label.twips, QSize()});
        widget->adjustSize();
    }
    for (std::size_t slot = 0; slot < definition_.fonts.size(); ++slot) {
        const FontSlot& font = definition_.fonts[slot];
        auto* button = new QPushButton(font.caption, this);
        button->setObjectName(font.button);
        design(button, font.buttonTwips);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, slot] { cmdFont_Click(static_cast<int>(slot)); });
    }
    auto* ok = new QPushButton(ChangeLang::GetText(102, u"OK"_s), this);
    ok->setObjectName(u"cmdOk"_s);
    design(ok, definition_.okTwips);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &PrintSettingsWindow::cmdOk_Click);
    auto* cancel = new QPushButton(ChangeLang::GetText(103, u"Cancel"_s), this);
    cancel->setObjectName(u"cmdCancel"_s);
    design(cancel, definition_.cancelTwips);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &PrintSettingsWindow::cmdCancel_Click);
}

QWidget* PrintSettingsWindow::createControl(const SettingControl& control)
{
    switch (control.kind) {
    case SettingControl::Kind::Check: {
        auto* box = new IncludeCheckBox(control.caption, this);
        setStateText(box, control.defaultValue);
        return box;
    }
    case SettingControl::Kind::MultiLineText: {
        auto* box = new QPlainTextEdit(this);
        QString lines = control.defaultValue;
        box->setPlainText(lines.replace(u"\r\n"_s, u"\n"_s));
        box->setFont(designFont());
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        return box;
    }
    case SettingControl::Kind::Printer:
        printerBox_ = new QComboBox(this);
        printerBox_->setEditable(true);
        return printerBox_;
    case SettingControl::Kind::Text:
        break;
    }
    auto* box = new QLineEdit(control.defaultValue, this);
    if (control.valueName != u"NColumns"_s && control.valueName != u"LeftIndent"_s)
        box->setFont(designFont());
    return box;
}

QString PrintSettingsWindow::controlValue(const SettingControl& control) const
{
    const QWidget* widget = byValueName_.value(control.valueName.toLower());
    if (const auto* box = qobject_cast<const QCheckBox*>(widget))
        return stateText(box);
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget))
        return box->toPlainText().replace(u'\n', u"\r\n"_s);
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        return box->text();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    return {};
}

void PrintSettingsWindow::setControlValue(const SettingControl& control, const QString& value)
{
    QWidget* widget = byValueName_.value(control.valueName.toLower());
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        setStateText(box, value);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        QString lines = value;
        box->setPlainText(lines.replace(u"\r\n"_s, u"\n"_s));
    } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        box->setText(value);
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
        box->setEditText(value);
    }
}

void PrintSettingsWindow::Load()
{
    for (const SettingControl& control : definition_.controls) {
        if (control.kind != SettingControl::Kind::Printer)
            setControlValue(control, loadedValue(control));
    }
    for (std::size_t slot = 0; slot < definition_.fonts.size(); ++slot) {
        fonts_.at(slot) = LoadFont(definition_.fonts[slot].section);
        for (const QString& box : definition_.fonts[slot].boxes)
            ApplyFont(findChild<QWidget*>(box), fonts_.at(slot));
    }
    if (printerBox_) {
        printerBox_->addItems(ConsolePrinters::installed());
        printerBox_->setEditText(GetRegSetting(definition_.section, u"Printer"_s, ConsolePrinters::current()));
    }
    fitLayout();
}

QString PrintSettingsWindow::loadedValue(const SettingControl& control) const
{
    const QString value = GetRegSetting(definition_.section, control.valueName, storedValue(control));
    return control.kind == SettingControl::Kind::MultiLineText ? MultiLineSetting::read(value) : value;
}

QString PrintSettingsWindow::storedValue(const SettingControl& control) const
{
    const QString value = controlValue(control);
    return control.kind == SettingControl::Kind::MultiLineText ? MultiLineSetting::stored(value) : value;
}

ReceiptFont PrintSettingsWindow::LoadFont(const QString& section) const
{
    return console::LoadFont(section);
}

void PrintSettingsWindow::SaveFont(const ReceiptFont& font, const QString& section) const
{
    console::SaveFont(font, section);
}

void PrintSettingsWindow::ApplyFont(QWidget* textBox, const ReceiptFont& font) const
{
    if (!textBox || font.Name.isEmpty())
        return;
    // The character set has no meaning for the drawn font; it stays in the record.
    QFont applied = textBox->font();
    applied.setFamily(font.Name);
    applied.setBold(font.Bold);
    applied.setItalic(font.Italic);
    applied.setStrikeOut(font.StrikeOut);
    applied.setUnderline(font.Underline);
    if (font.Size > 0)
        applied.setPointSize(font.Size);
    textBox->setFont(applied);
}

QString PrintSettingsWindow::text(const QString& valueName) const
{
    for (const SettingControl& control : definition_.controls) {
        if (control.valueName.compare(valueName, Qt::CaseInsensitive) == 0)
            return controlValue(control);
    }
    return {};
}

bool PrintSettingsWindow::isOn(const QString& valueName) const
{
    const auto* box = qobject_cast<const QCheckBox*>(byValueName_.value(valueName.toLower()));
    return box && box->checkState() == Qt::Checked;
}

QFont PrintSettingsWindow::fontOf(const QString& controlName) const
{
    const QWidget* box = findChild<QWidget*>(controlName);
    return box ? box->font() : designFont();
}

QString PrintSettingsWindow::printerName() const
{
    return printerBox_ ? printerBox_->currentText() : QString();
}

void PrintSettingsWindow::cmdFont_Click(int slot)
{
    const ReceiptFont chosen = consoleFontChooser().PickFont(this, fonts_.at(static_cast<std::size_t>(slot)));
    if (chosen.Cancelled)
        return;
    fonts_.at(static_cast<std::size_t>(slot)) = chosen;
    for (const QString& box : definition_.fonts.at(static_cast<std::size_t>(slot)).boxes)
        ApplyFont(findChild<QWidget*>(box), chosen);
    fitLayout();
}

void PrintSettingsWindow::cmdOk_Click()
{
    for (const SettingControl& control : definition_.controls) {
        if (control.kind != SettingControl::Kind::Printer)
            SaveRegSetting(definition_.section, control.valueName, storedValue(control));
    }
    for (std::size_t slot = 0; slot < definition_.fonts.size(); ++slot) {
        if (!fonts_.at(slot).Name.isEmpty())
            SaveFont(fonts_.at(slot), definition_.fonts[slot].section);
    }
    SaveRegSetting(definition_.section, u"Printer"_s, printerName());
    Unload();
}

void PrintSettingsWindow::cmdCancel_Click()
{
    Unload();
}

void PrintSettingsWindow::reject()
{
    Unload();
}

void PrintSettingsWindow::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    hide();
    deleteLater();
}

} // namespace ov::console
