/*
 * Serves the status list to Qt views as a table held in rows_. The document calls hand their text
 * to builder_, which makes the rows anew or rewrites some of them, while the single changes find
 * their row by its key through rowOf. Whatever writes to rows_ must tell the views: a full
 * replacement goes through a model reset, a rewrite in place through announceRewritten. Headers
 * and alignment come from the column table, matched by the position the settings give each field.
 */
#include "console/statuslist/WorkstationStatusModel.h"

#include "common/settings/ChangeLang.h"
#include "console/statuslist/StatusFieldSettings.h"
#include "console/statuslist/StatusColumns.h"

namespace ov::console {

namespace {

constexpr int ColumnCount = WorkstationRow::LastCellPosition; // the name column and 13 cells

// Columns count from 0 and positions from 1: the name column 0 is position 1 and the last column,
// 13, is position 14.
std::int32_t positionOfColumn(int column)
{
    return column + 1;
}

} // namespace

WorkstationStatusModel::WorkstationStatusModel(const StatusFieldSettings& settings, QObject* parent)
    : QAbstractTableModel(parent), settings_(settings), builder_(settings)
{
}

int WorkstationStatusModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WorkstationStatusModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WorkstationStatusModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index that is invalid, of another model or outside the current rows and columns,
    // so the access to rows_ below needs no bounds check of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const WorkstationRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? row.label : row.cell(positionOfColumn(index.column()));
    case Qt::ToolTipRole: return row.tooltip;
    case Qt::TextAlignmentRole:
        return alignmentAt(positionOfColumn(index.column())) == 1
                   ? QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case KeyRole: return row.key;
    case LargeIconRole: return row.largeIcon;
    case SmallIconRole: return row.smallIcon;
    default: return {};
    }
}

QVariant WorkstationStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    if (section == 0)
        return ChangeLang::GetText(2041, QStringLiteral("Workstation"));
    // The search starts from the position: the field the settings place at section + 1 supplies
    // the caption, so section 3 takes the field at position 4. A section no field holds gets an
    // empty header.
    for (const StatusColumn& column : statusColumns())
        if (positionOf(settings_, column.fieldId) == positionOfColumn(section))
            return ChangeLang::GetText(column.captionNumber, QLatin1String(column.key));
    return {};
}

void WorkstationStatusModel::setRows(std::vector<WorkstationRow> rows)
{
    // The rows may change only between the two reset calls: views then drop their indexes and read
    // the model again, whatever the new row count.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void WorkstationStatusModel::refreshFromStatusDocument(const QString& document)
{
    setRows(builder_.fromStatusDocument(document));
}

void WorkstationStatusModel::updateFromStatusDocument(const QString& document, bool reportView)
{
    announceRewritten(builder_.updateFromStatusDocument(document, rows_, reportView));
}

void WorkstationStatusModel::updateTime(const QString& document, bool reportView)
{
    announceRewritten(builder_.updateTime(document, rows_, reportView));
}

bool WorkstationStatusModel::setLabel(const QString& name, const QString& label)
{
    const int index = rowOf(name);
    if (index < 0)
        return false;
    rows_[static_cast<std::size_t>(index)].label = label;
    announceRewritten({static_cast<std::size_t>(index)});
    return true;
}

bool WorkstationStatusModel::setCell(const QString& name, std::int32_t position, const QString& text)
{
    const int index = rowOf(name);
    // The row refuses a position outside its cells; then nothing is written and no change is
    // announced.
    if (index < 0 || !rows_[static_cast<std::size_t>(index)].setCell(position, text))
        return false;
    announceRewritten({static_cast<std::size_t>(index)});
    return true;
}

bool WorkstationStatusModel::setSmallIcon(const QString& name, int icon)
{
    const int index = rowOf(name);
    if (index < 0)
        return false;
    rows_[static_cast<std::size_t>(index)].smallIcon = icon;
    announceRewritten({static_cast<std::size_t>(index)});
    return true;
}

const WorkstationRow* WorkstationStatusModel::row(const QString& name) const
{
    const int index = rowOf(name);
    // The pointer leads into rows_ and is no longer valid once setRows replaces the rows.
    return index < 0 ? nullptr : &rows_[static_cast<std::size_t>(index)];
}

int WorkstationStatusModel::rowOf(const QString& name) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == name)
            return static_cast<int>(i);
    return -1;
}

void WorkstationStatusModel::announceRewritten(const std::vector<std::size_t>& indexes)
{
    for (const std::size_t row : indexes) {
        const int r = static_cast<int>(row);
        // The range spans the whole row and names no roles, so views read text, tooltip and icons
        // again, whichever of them changed.
        emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    }
}

int WorkstationStatusModel::alignmentAt(std::int32_t position) const
{
    for (const StatusColumn& column : statusColumns())
        if (positionOf(settings_, column.fieldId) == position)
            return column.alignment;
    return 0;
}

} // namespace ov::console
