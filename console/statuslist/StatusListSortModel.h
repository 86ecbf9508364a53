#pragma once

#include <QPalette>
#include <QSortFilterProxyModel>
#include <QString>

#include <vector>

namespace ov::console {

// One column header of the workstation status list.
struct StatusListColumn {
    QString key;
    QString caption;
    int alignment = 0;   // 0 left, 1 right, 2 centre
    int widthPixels = 0;
    QString image;       // "Asc", "Desc" or empty
};

// The rows of the status list in the order shown: the source order, or sorted
// by the text of one column when sorting is on. It re-sorts only when told to
// (a rewritten cell keeps its row where it is) and gives the views the column
// headers, the alignments and the pictures of the rows.
class StatusListSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit StatusListSortModel(const std::vector<StatusListColumn>& columns, QObject* parent = nullptr);

    // Large pictures in view 0, small ones in the other views.
    void setLargeIcons(bool large);
    // Sorts by a source column (0 the label) in an order, or restores the source order.
    void sortBy(int column, Qt::SortOrder order);
    void keepSourceOrder();
    // Tells the views that the headers of columns first to last (0-based) changed.
    void announceHeaders(int first, int last);
    // The row of a key shown as the place of a drop; an empty key shows none.
    void setDropHighlight(const QString& key);
    const QString& dropHighlight() const { return dropHighlight_; }

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool isDropHighlight(const QModelIndex& index) const;

    const std::vector<StatusListColumn>& columns_;
    bool largeIcons_ = false;
    QString dropHighlight_;
};

} // namespace ov::console
