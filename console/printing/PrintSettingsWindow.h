#pragma once

#include "console/dialogs/DesignedLayout.h"
#include "console/printing/PrintSettingsDefinition.h"
#include "console/printing/ReceiptFont.h"

#include <QDialog>
#include <QFont>
#include <QHash>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;

namespace ov::console {

// A receipt or ticket settings window. Its controls are the layout settings in
// force while it is loaded: printing reads them, saved or not. OK stores them
// and unloads the window; Cancel, Escape and the close box unload it unstored.
class PrintSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintSettingsWindow(PrintSettingsDefinition definition);

    // Reads the stored values over the defaults, the fonts and the printer list.
    void Load();
    bool isUnloaded() const { return unloaded_; }

    ReceiptFont LoadFont(const QString& section) const;
    void SaveFont(const ReceiptFont& font, const QString& section) const;
    void ApplyFont(QWidget* textBox, const ReceiptFont& font) const;

    // The settings as the controls hold them now.
    QString text(const QString& valueName) const;
    bool isOn(const QString& valueName) const;   // checked, not greyed
    QFont fontOf(const QString& controlName) const;
    QString printerName() const;
    ReceiptFont fontRecord(int slot) const { return fonts_.at(static_cast<std::size_t>(slot)); }

    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdFont_Click(int slot);

    void reject() override;

private:
    void createControls();
    QWidget* createControl(const SettingControl& control);
    QString controlValue(const SettingControl& control) const;
    // The value as ov2004.conf holds it, and the control's value read from it.
    QString storedValue(const SettingControl& control) const;
    QString loadedValue(const SettingControl& control) const;
    void setControlValue(const SettingControl& control, const QString& value);
    QRect pixels(const QRect& twips) const;
    // Places a control where it is designed; fitLayout grows the design to its contents.
    void design(QWidget* widget, const QRect& twips);
    void fitLayout();
    void Unload();

    PrintSettingsDefinition definition_;
    QHash<QString, QWidget*> byValueName_;
    std::array<ReceiptFont, 3> fonts_{};
    QComboBox* printerBox_ = nullptr;
    std::vector<DesignedControl> designed_;
    bool unloaded_ = false;
};

} // namespace ov::console
