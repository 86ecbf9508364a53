#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ov::console {

// What the workstation commands and the dialogs read of the workstation status
// list: its rows in the order shown, the selection, the current row, the cells
// and the column widths. The main window's list implements it; tests hand a
// small fake.
class WorkstationList {
public:
    virtual ~WorkstationList() = default;

    // Every row's key (the workstation's name) in the order the list shows them.
    virtual QStringList keysInListOrder() const = 0;
    // Whether the row with that key is selected; false for a key without a row.
    virtual bool isSelected(const QString& key) const = 0;
    // The key of the list's current row; empty when it has none.
    virtual QString currentKey() const = 0;
    // The text of a row's cell at a column position (2 to 14, written whether
    // the column is shown or not); nothing when the row or the position does not exist.
    virtual std::optional<QString> cellText(const QString& key, int position) const = 0;
    // The current width in twips of the column with that key (dragged widths
    // included, a hidden column 0); nothing when the list has no such column.
    virtual std::optional<float> columnWidthTwips(const QString& columnKey) const = 0;

    // The keys of the selected rows, in list order.
    QStringList selectedKeysInListOrder() const
    {
        QStringList selected;
        for (const QString& key : keysInListOrder())
            if (isSelected(key))
                selected << key;
        return selected;
    }
};

} // namespace ov::console
