/*
 * Shows the workstations as a flat table in a tree widget and answers queries about it by row key
 * and column key. keys_ runs parallel to the widget's columns, so addColumn and clearColumns
 * change both together. Rows are found by the key held in column 0, which the row signal and the
 * list queries share. Columns are best set up while the list is empty, because inserting one moves
 * header data but not the cell texts of existing rows.
 */
#include "console/shell/StatusListView.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>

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

StatusListView::StatusListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("lvWsStatus"));
    setRootIsDecorated(false);
    // The operator picks several workstations for one command.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnCount(0);
    // A minimum of 0 lets a section shrink to nothing, which frmMain::LoadListView uses to hide
    // the name column without removing it.
    header()->setMinimumSectionSize(0);
    // A stretched last section would ignore its set width, and columnWidthTwips would report the
    // stretched size.
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row, int) { emit rowClicked(row->data(0, Qt::UserRole).toString()); });
}

QStringList StatusListView::keysInListOrder() const
{
    QStringList keys;
    for (int i = 0; i < topLevelItemCount(); ++i)
        keys << topLevelItem(i)->data(0, Qt::UserRole).toString();
    return keys;
}

bool StatusListView::isSelected(const QString& key) const
{
    const QTreeWidgetItem* row = findRow(key);
    return row != nullptr && row->isSelected();
}

QString StatusListView::currentKey() const
{
    const QTreeWidgetItem* row = currentItem();
    return row != nullptr ? row->data(0, Qt::UserRole).toString() : QString();
}

std::optional<QString> StatusListView::cellText(const QString& key, int position) const
{
    const QTreeWidgetItem* row = findRow(key);
    // Position 1, the name column, is refused too. With three columns, position 3 reads column 2
    // and position 4 gives no value, which stays distinct from an empty cell.
    if (row == nullptr || position < 2 || position > columnCount())
        return std::nullopt;
    return row->text(position - 1);
}

std::optional<float> StatusListView::columnWidthTwips(const QString& columnKey) const
{
    const int column = columnOf(columnKey);
    if (column < 0)
        return std::nullopt;
    const int pixels = header()->sectionSize(column);
    // A twip is 1/1440 inch, so 100 pixels at 96 dpi give 1500.
    return static_cast<float>(pixels * 1440.0 / logicalDpiX());
}

void StatusListView::mousePressEvent(QMouseEvent* event)
{
    // Sent before the base class handles the press, so a directly connected listener still sees
    // the selection from before it.
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed();
    QTreeWidget::mousePressEvent(event);
}

void StatusListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so rowClicked for a click on a row arrives before clicked.
    QTreeWidget::mouseReleaseEvent(event);
    emit clicked();
}

void StatusListView::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    emit focusGained();
}

bool StatusListView::addColumn(int index, const QString& key, const QString& caption, int widthPixels, int alignment)
{
    if (index < 1 || index > keys_.size() + 1 || keys_.contains(key))
        return false;
    const int at = index - 1;
    QTreeWidgetItem* head = headerItem();
    QStringList captions;
    QList<int> widths;
    QList<Qt::Alignment> alignments;
    // Header data belongs to positions, so it is saved, shifted in the lists and written back.
    // Inserting at index 2 into Name, State puts the new column at 1 and State, with its width, at
    // 2.
    for (int c = 0; c < keys_.size(); ++c) {
        captions << head->text(c);
        widths << header()->sectionSize(c);
        alignments << Qt::Alignment(head->textAlignment(c));
    }
    keys_.insert(at, key);
    captions.insert(at, caption);
    widths.insert(at, widthPixels);
    alignments.insert(at, alignmentOf(alignment));
    setColumnCount(static_cast<int>(keys_.size()));
    for (int c = 0; c < keys_.size(); ++c) {
        head->setText(c, captions[c]);
        head->setTextAlignment(c, alignments[c]);
        header()->resizeSection(c, widths[c]);
    }
    return true;
}

void StatusListView::clearColumns()
{
    keys_.clear();
    setColumnCount(0);
}

QTreeWidgetItem* StatusListView::findRow(const QString& name) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (row->data(0, Qt::UserRole).toString() == name)
            return row;
    }
    return nullptr;
}

QTreeWidgetItem* StatusListView::rowFor(const QString& name)
{
    if (QTreeWidgetItem* row = findRow(name))
        return row;
    // Passing the tree as parent appends the row and gives the tree ownership of it.
    auto* row = new QTreeWidgetItem(this);
    row->setData(0, Qt::UserRole, name);
    row->setText(0, name);
    return row;
}

} // namespace ov::console
