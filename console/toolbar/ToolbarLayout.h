#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace ov::console {

// A position of the main window's toolbar as designed.
struct ToolbarButton {
    int position;
    const char* key;      // empty for a separator without a key
    bool separator;
    const char* caption;  // the designed caption; the caption routine looks most of them up
    const char* image;
    bool shownAtStart;
};

// One item of a toolbar arrangement: its id (the key, or "#" and the designed
// position for a separator without a key) and whether it is shown.
struct ToolbarItem {
    QString id;
    bool shown = true;
    bool operator==(const ToolbarItem&) const = default;
};

// The toolbar's arrangement as the operator chose it, and its stored text:
// the items in order, "id:1" for shown and "id:0" for hidden, joined by ",".
class ToolbarLayout {
public:
    static std::span<const ToolbarButton> design();
    static QString idOf(const ToolbarButton& button);
    static std::vector<ToolbarItem> designed();

    static QString toText(const std::vector<ToolbarItem>& items);
    // The stored arrangement; none when the text does not read or names an
    // unknown or repeated item. Items the text lacks keep their designed place
    // and state.
    static std::optional<std::vector<ToolbarItem>> fromText(const QString& text);
};

} // namespace ov::console
