#pragma once

#include "console/statuslist/StatusRows.h"
#include "console/statuslist/WorkstationRow.h"

#include <QAbstractTableModel>

#include <vector>

namespace ov::console {

class StatusFieldSettings;

// The rows of the workstation status list as a table: column 0 is the label,
// column c the cell at position c + 1 (the name column is position 1), so a
// hidden column still has its cells. The icons are given as 1-based image
// indexes for the views to map onto their image lists.
class WorkstationStatusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the workstation's name
        LargeIconRole,              // 1-based index into the large image list
        SmallIconRole,              // 1-based index into the small image list
    };

    explicit WorkstationStatusModel(const StatusFieldSettings& settings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces every row (a rebuild from the objects).
    void setRows(std::vector<WorkstationRow> rows);
    // Replaces every row by those of a workstation status document.
    void refreshFromStatusDocument(const QString& document);
    // Rewrites in place the rows named in a workstation status document; in an
    // icon view their labels follow.
    void updateFromStatusDocument(const QString& document, bool reportView = true);
    // Writes the time and money cells and the label of the rows named in an
    // UpdateTime document.
    void updateTime(const QString& document, bool reportView);

    // Single changes of one row; false (nothing changed) for a name without a row
    // or a position outside 2 to 14.
    bool setLabel(const QString& name, const QString& label);
    bool setCell(const QString& name, std::int32_t position, const QString& text);
    bool setSmallIcon(const QString& name, int icon);

    const std::vector<WorkstationRow>& rows() const { return rows_; }
    // The row of a workstation; null when the list has none.
    const WorkstationRow* row(const QString& name) const;
    // The row index of a workstation; -1 when the list has none.
    int rowOf(const QString& name) const;

private:
    void announceRewritten(const std::vector<std::size_t>& indexes);
    // The column table's alignment (0 left, 1 right) of the field at a position.
    int alignmentAt(std::int32_t position) const;

    const StatusFieldSettings& settings_;
    StatusRows builder_;
    std::vector<WorkstationRow> rows_;
};

} // namespace ov::console
