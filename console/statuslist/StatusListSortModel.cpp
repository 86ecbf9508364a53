/*
 * Stands between the row model and the views: it orders the rows and adds pictures, alignments,
 * headers and a drop highlight. data answers these roles itself and leaves the rest to the source
 * through the base class. The headers come from a column vector that belongs to the caller, so
 * whoever changes it must call announceHeaders for the views to notice. Setters that alter the
 * look emit dataChanged for the roles concerned.
 */
#include "console/statuslist/StatusListSortModel.h"

#include "console/statuslist/StatusPictures.h"
#include "console/statuslist/WorkstationStatusModel.h"

#include <algorithm>

namespace ov::console {

namespace {

Qt::Alignment alignmentOf(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// Holds the vector by reference, so it must outlive this model, and later changes to it show
// without a copy.
StatusListSortModel::StatusListSortModel(const std::vector<StatusListColumn>& columns, QObject* parent)
    : QSortFilterProxyModel(parent), columns_(columns)
{
    setDynamicSortFilter(false);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void StatusListSortModel::setLargeIcons(bool large)
{
    if (large == largeIcons_)
        return;
    largeIcons_ = large;
    // Without rows, index(0, 0) would be invalid and there is nothing to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void StatusListSortModel::sortBy(int column, Qt::SortOrder order)
{
    sort(column, order);
}

void StatusListSortModel::keepSourceOrder()
{
    // Column -1 makes the proxy give up sorting and return to the source order.
    sort(-1);
}

void StatusListSortModel::announceHeaders(int first, int last)
{
    // An empty range, such as 0 to -1 for a model without columns, sends nothing.
    if (first <= last)
        emit headerDataChanged(Qt::Horizontal, first, last);
}

QVariant StatusListSortModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0) {
        const QModelIndex source = mapToSource(index);
        if (largeIcons_)
            return StatusPictures::lvLargeIcons().picture(source.data(WorkstationStatusModel::LargeIconRole).toInt());
        return StatusPictures::wsSmallIcons().picture(source.data(WorkstationStatusModel::SmallIconRole).toInt());
    }
    if (role == Qt::TextAlignmentRole && index.column() > 0 && index.column() < static_cast<int>(columns_.size()))
        return QVariant::fromValue(alignmentOf(columns_[static_cast<std::size_t>(index.column())].alignment));
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && isDropHighlight(index))
        return QPalette().brush(role == Qt::BackgroundRole ? QPalette::Highlight : QPalette::HighlightedText);
    return QSortFilterProxyModel::data(index, role);
}

bool StatusListSortModel::isDropHighlight(const QModelIndex& index) const
{
    // KeyRole is not handled in data, so this nested read goes on to the source and does not come
    // back here.
    return !dropHighlight_.isEmpty()
           && index.siblingAtColumn(0).data(WorkstationStatusModel::KeyRole).toString() == dropHighlight_;
}

void StatusListSortModel::setDropHighlight(const QString& key)
{
    if (key == dropHighlight_)
        return;
    dropHighlight_ = key;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

QVariant StatusListSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return QSortFilterProxyModel::headerData(section, orientation, role);
    const StatusListColumn& column = columns_[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return column.caption;
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(column.alignment));
    case Qt::DecorationRole: {
        const ImageList& images = StatusPictures::wsSmallIcons();
        const int image = images.indexOf(column.image);
        // Only an index above 0 gives a picture; otherwise the header gets an empty value.
        return image > 0 ? QVariant(images.picture(image)) : QVariant();
    }
    default: return {};
    }
}

// The list sorts its rows by the text shown, without regard to case.
bool StatusListSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Numbers are compared as text too: "10" comes before "9".
    return left.data().toString().compare(right.data().toString(), Qt::CaseInsensitive) < 0;
}

} // namespace ov::console
