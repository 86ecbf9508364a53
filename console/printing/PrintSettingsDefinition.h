#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ov::console {

// One control of a receipt or ticket settings window that holds a stored value.
struct SettingControl {
    enum class Kind { Text, MultiLineText, Check, Printer };
    QString name;        // the control's object name
    Kind kind;
    QRect twips;         // left, top, width, height
    QString valueName;   // under the window's section
    QString defaultValue;
    QString caption;     // a check box's caption
};

struct SettingLabel {
    QString name;
    QPoint twips;
    QString text;
};

// One font of the window: the boxes that show it, its section and its button.
struct FontSlot {
    QString section;
    QStringList boxes;
    QString button;
    QRect buttonTwips;
    QString caption;
};

// Everything that tells the receipt window from the ticket window.
struct PrintSettingsDefinition {
    QString caption;
    int widthTwips = 0, heightTwips = 0;
    QString section;
    std::vector<SettingControl> controls;   // in the order of reading and writing
    std::vector<SettingLabel> labels;
    std::vector<FontSlot> fonts;            // header, footer, details
    QRect okTwips, cancelTwips;
};

// Texts shared by both windows, each through the text lookup.
QString defaultHeaderText();
QString defaultFooterText();

} // namespace ov::console
