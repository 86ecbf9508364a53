/*
 * Holds the toolbar's designed buttons and turns an arrangement into its stored text and back.
 * Reading is strict about what the text names and lenient about what it leaves out: one bad part
 * refuses the whole text, while absent buttons are filled in from the design table. An arrangement
 * that reads therefore holds each designed button exactly once.
 */
#include "console/toolbar/ToolbarLayout.h"

#include <algorithm>
#include <array>

namespace ov::console {
namespace {

// Each position is the row's index plus 1, which fromText relies on to place absent buttons. The
// ids that idOf makes from the rows must differ, as a look-up stops at the first match.
constexpr std::array<ToolbarButton, 16> buttons = {{
    {1, "", true, "", "", false},
    {2, "Logon User", false, "Logon Member", "LogonMember", true},
    {3, "LogonVisitor", false, "Logon Visitor", "LogonVisitor", true},
    {4, "LogoffAndEnable", false, "Logoff-Enable", "LogoffAndEnable", true},
    {5, "LogoffAndDisable", false, "Logoff-Disable", "LogoffAndDisable", true},
    {6, "Separator", true, "", "", true},
    {7, "Customers", false, "New Customer", "Customer", true},
    {8, "", true, "", "", true},
    {9, "SendMessage", false, "Send Message", "SendMessage", true},
    {10, "", true, "", "", true},
    {11, "Shift", false, "New Shift", "NewShift", true},
    {12, "ShiftClose", false, "Close Shift", "CloseShift", true},
    {13, "", true, "", "", true},
    {14, "CleanUp", false, "Clean Up", "CleanUp", false},
    {15, "", true, "", "", false},
    {16, "Orders", false, "View Orders", "Orders", false},
}};

const ToolbarButton* buttonWithId(const QString& id)
{
    for (const ToolbarButton& button : buttons) {
        if (ToolbarLayout::idOf(button) == id)
            return &button;
    }
    return nullptr;
}

std::optional<ToolbarItem> readItem(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Refuses a part without a colon (-1) and one with an empty id (0). "Shift:1" has its colon at
    // 5 and gives the id "Shift" and the state "1".
    if (colon <= 0)
        return std::nullopt;
    const QString state = text.mid(colon + 1);
    if (state != QLatin1String("0") && state != QLatin1String("1"))
        return std::nullopt;
    return ToolbarItem{text.left(colon), state == QLatin1String("1")};
}

} // namespace

std::span<const ToolbarButton> ToolbarLayout::design()
{
    return buttons;
}

QString ToolbarLayout::idOf(const ToolbarButton& button)
{
    return *button.key ? QString::fromLatin1(button.key) : QStringLiteral("#%1").arg(button.position);
}

std::vector<ToolbarItem> ToolbarLayout::designed()
{
    std::vector<ToolbarItem> items;
    for (const ToolbarButton& button : buttons)
        items.push_back({idOf(button), button.shownAtStart});
    return items;
}

QString ToolbarLayout::toText(const std::vector<ToolbarItem>& items)
{
    QStringList parts;
    for (const ToolbarItem& item : items)
        parts << item.id + (item.shown ? QStringLiteral(":1") : QStringLiteral(":0"));
    return parts.join(QLatin1Char(','));
}

std::optional<std::vector<ToolbarItem>> ToolbarLayout::fromText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    std::vector<ToolbarItem> items;
    // split keeps empty parts, so a trailing comma makes an empty part that readItem refuses, and
    // the whole text with it.
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto item = readItem(part.trimmed());
        if (!item || !buttonWithId(item->id))
            return std::nullopt;
        const bool repeated = std::any_of(items.begin(), items.end(),
                                          [&](const ToolbarItem& other) { return other.id == item->id; });
        if (repeated)
            return std::nullopt;
        items.push_back(*item);
    }
    for (const ToolbarButton& button : buttons) {
        const QString id = idOf(button);
        const bool listed = std::any_of(items.begin(), items.end(), [&](const ToolbarItem& item) { return item.id == id; });
        if (listed)
            continue;
        // The design is walked in order, so the earlier positions are all listed by now and
        // position - 1 lies within the list. For "Orders:1" alone, position 1 goes in at 0,
        // position 2 at 1 and so on to 15 at 14, which leaves Orders last.
        const auto place = std::min(items.size(), static_cast<std::size_t>(button.position - 1));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(place), {id, button.shownAtStart});
    }
    return items;
}

} // namespace ov::console
