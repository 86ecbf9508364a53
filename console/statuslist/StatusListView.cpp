/*
 * Ties one row model, one sorting proxy and two stacked views into a single list widget. Rows are
 * looked up by key in model_, then mapped through shown_ to the place where the views show them;
 * both views share selection_, so switching views keeps the choice. columns_ is the one record of
 * the columns: shown_ reads captions, alignments and images from it by reference, and applyColumns
 * carries widths and visibility to the report header. Sort key, order and arrangement are
 * remembered while not in force and applied when sorting or an icon view is turned on.
 */
#include "console/statuslist/StatusListView.h"

#include "console/statuslist/StatusIconView.h"
#include "console/statuslist/StatusReportView.h"
#include "console/statuslist/WorkstationRow.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStackedLayout>

namespace ov::console {

namespace {

constexpr int ReportMode = 3;
constexpr int LargeIconsMode = 0;
constexpr double TwipsPerInch = 1440.0;

} // namespace

StatusListView::StatusListView(const StatusFieldSettings& settings, QWidget* parent)
    : QWidget(parent), model_(settings), shown_(columns_)
{
    setObjectName(QStringLiteral("lvWsStatus"));
    shown_.setSourceModel(&model_);
    report_ = new StatusReportView(this);
    report_->setObjectName(QStringLiteral("lvWsStatusReport"));
    icons_ = new StatusIconView(this);
    icons_->setObjectName(QStringLiteral("lvWsStatusIcons"));
    report_->setModel(&shown_);
    icons_->setModel(&shown_);
    // Both views show one selection and one current row.
    selection_ = report_->selectionModel();
    // setSelectionModel does not delete the model it replaces, so the old one is fetched before
    // and deleted after.
    QItemSelectionModel* unused = icons_->selectionModel();
    icons_->setSelectionModel(selection_);
    delete unused;
    // A row chosen with the keys counts as much as one clicked.
    connect(selection_, &QItemSelectionModel::selectionChanged, this, &StatusListView::choiceChanged);
    // Moving to another row can change both the current row and the selection, so choiceChanged
    // may come twice for one move.
    connect(selection_, &QItemSelectionModel::currentChanged, this, &StatusListView::choiceChanged);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(icons_);
    stack_->addWidget(report_);
    connectView(report_);
    connectView(icons_);
    forwardEvents(report_);
    forwardEvents(icons_);
    drop_ = new StatusListDrop(*this);
    drop_->watch(report_->viewport());
    drop_->watch(icons_->viewport());
    connect(report_->header(), &QHeaderView::sectionResized, this, &StatusListView::keepColumnWidth);
    connect(report_->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit columnClicked(section + 1); });
    // A rebuild of the rows keeps the sort that is on.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        if (sorted_)
            applySort();
    });
    // There are no columns yet, so this hides every section of the header.
    applyColumns();
    setViewMode(ReportMode);
}

StatusListView::~StatusListView() = default;

void StatusListView::connectView(QAbstractItemView* view)
{
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        emit rowClicked(index.siblingAtColumn(0).data(WorkstationStatusModel::KeyRole).toString());
    });
}

// A template, because the signals are declared by the two view classes and not by
// QAbstractItemView. A view's released becomes the list's clicked.
template <typename View>
void StatusListView::forwardEvents(View* view)
{
    connect(view, &View::rightButtonPressed, this, &StatusListView::rightButtonPressed);
    connect(view, &View::released, this, &StatusListView::clicked);
    connect(view, &View::focusGained, this, &StatusListView::focusGained);
}

// Goes from key to model row to shown row. The result is good only until the rows are sorted or
// rebuilt, so callers look it up on each use. An unknown key gives an invalid index.
QModelIndex StatusListView::shownIndexOf(const QString& key) const
{
    const int row = model_.rowOf(key);
    if (row < 0)
        return {};
    return shown_.mapFromSource(model_.index(row, 0));
}

QStringList StatusListView::keysInListOrder() const
{
    QStringList keys;
    const int count = shown_.rowCount();
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys << shown_.index(i, 0).data(WorkstationStatusModel::KeyRole).toString();
    return keys;
}

bool StatusListView::isSelected(const QString& key) const
{
    const QModelIndex index = shownIndexOf(key);
    return index.isValid() && selection_->isSelected(index);
}

QString StatusListView::currentKey() const
{
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0).data(WorkstationStatusModel::KeyRole).toString() : QString();
}

QString StatusListView::HitTest(QPoint point) const
{
    const auto* view = static_cast<const QAbstractItemView*>(stack_->currentWidget());
    if (!view)
        return {};
    // indexAt expects viewport coordinates, so this undoes the mapping of
    // StatusListDrop::listPoint.
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, point));
    return index.isValid() ? index.siblingAtColumn(0).data(WorkstationStatusModel::KeyRole).toString() : QString();
}

QStringList StatusListView::choice() const
{
    // The current key comes first even when it is empty or its row is not selected, and a selected
    // current row appears twice: with A and B selected and B current the result is B, A, B.
    QStringList keys{currentKey()};
    for (const QString& key : keysInListOrder()) {
        if (isSelected(key))
            keys << key;
    }
    return keys;
}

bool StatusListView::selectRow(const QString& key)
{
    const QModelIndex index = shownIndexOf(key);
    if (!index.isValid())
        return false;
    selection_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

std::optional<QString> StatusListView::cellText(const QString& key, int position) const
{
    const int row = model_.rowOf(key);
    if (row < 0 || position < WorkstationRow::FirstCellPosition || position > WorkstationRow::LastCellPosition)
        return std::nullopt;
    return model_.rows()[static_cast<std::size_t>(row)].cell(position);
}

int StatusListView::dpiX() const
{
    return logicalDpiX();
}

std::optional<float> StatusListView::columnWidthTwips(const QString& columnKey) const
{
    const int column = columnOf(columnKey);
    if (column < 0)
        return std::nullopt;
    const int pixels = report_->header()->sectionSize(column);
    // 100 pixels at 96 dpi give 100 * 1440 / 96 = 1500 twips.
    return static_cast<float>(pixels * TwipsPerInch / dpiX());
}

void StatusListView::setViewMode(int mode)
{
    if (mode < 0 || mode > ReportMode)
        return;
    viewMode_ = mode;
    shown_.setLargeIcons(mode == LargeIconsMode);
    if (mode == ReportMode) {
        stack_->setCurrentWidget(report_);
        return;
    }
    // Shown first, so the icons flow within the view's own width.
    stack_->setCurrentWidget(icons_);
    // Runs even when the mode is already in force, so setting it again lays the icons out anew.
    icons_->showMode(mode, arrangement_);
}

void StatusListView::setArrangement(int arrangement)
{
    // Setting the arrangement in force again lays nothing out anew: placed icons stay put.
    if (arrangement == arrangement_)
        return;
    arrangement_ = arrangement;
    // In the report view the value is only stored; setViewMode hands it over with the next icon
    // view.
    if (viewMode_ != ReportMode)
        icons_->showMode(viewMode_, arrangement_);
}

void StatusListView::setSortKey(int key)
{
    sortKey_ = key;
    if (sorted_)
        applySort();
}

void StatusListView::setSortOrder(int order)
{
    sortOrder_ = order;
    if (sorted_)
        applySort();
}

void StatusListView::setSorted(bool sorted)
{
    sorted_ = sorted;
    // Applied even when the flag does not change, so turning the sort on again re-sorts rows whose
    // cells were rewritten since.
    applySort();
}

// Turning the sort off keeps the rows in the order of the model, which is the
// order they were added in.
void StatusListView::applySort()
{
    if (!sorted_) {
        shown_.keepSourceOrder();
        return;
    }
    // The key is used as the model column without a shift, as both count the label as 0; any order
    // but 0 sorts descending.
    shown_.sortBy(sortKey_, sortOrder_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString StatusListView::headerImage(int column) const
{
    if (column < 1 || column > headerCount())
        return {};
    return columns_[static_cast<std::size_t>(column - 1)].image;
}

bool StatusListView::setHeaderImage(int column, const QString& imageKey)
{
    if (column < 1 || column > headerCount())
        return false;
    columns_[static_cast<std::size_t>(column - 1)].image = imageKey;
    shown_.announceHeaders(column - 1, column - 1);
    return true;
}

std::optional<QPointF> StatusListView::iconPositionTwips(const QString& key) const
{
    const QModelIndex index = shownIndexOf(key);
    if (!index.isValid())
        return std::nullopt;
    const QPoint pixels = icons_->itemPosition(index);
    // At 96 dpi a pixel is 15 twips, so (10, 20) becomes (150, 300). The horizontal dpi serves
    // both axes, here and in setIconPositionTwips.
    const double scale = TwipsPerInch / dpiX();
    return QPointF(pixels.x() * scale, pixels.y() * scale);
}

// Only icons free to be placed move; the list mode and an arranged view place their own.
void StatusListView::setIconPositionTwips(const QString& key, QPointF leftTop)
{
    const QModelIndex index = shownIndexOf(key);
    if (!index.isValid())
        return;
    const double scale = dpiX() / TwipsPerInch;
    // Rounded to whole pixels: 100 twips at 96 dpi are 6.67 and become 7, which reads back as 105.
    icons_->placeItem(index, QPoint(qRound(leftTop.x() * scale), qRound(leftTop.y() * scale)));
}

void StatusListView::setRowText(const QString& key, const QString& text)
{
    model_.setLabel(key, text);
}

void StatusListView::refreshView()
{
    icons_->viewport()->update();
    report_->viewport()->update();
}

bool StatusListView::addColumn(int index, const QString& key, const QString& caption, int widthPixels, int alignment)
{
    if (index < 1 || index > headerCount() + 1 || columnOf(key) >= 0)
        return false;
    // Each column shows the model column of the same place, so there can be no more than the model
    // has.
    if (headerCount() >= model_.columnCount())
        return false;
    // Columns behind the new one move up a place and from then on show the next model column,
    // since the place and not the key picks the cells.
    columns_.insert(columns_.begin() + (index - 1), StatusListColumn{key, caption, alignment, widthPixels, {}});
    applyColumns();
    return true;
}

void StatusListView::clearColumns()
{
    columns_.clear();
    applyColumns();
}

// Gives a 0-based index, or -1 for an unknown key, where addColumn and headerImage count from 1.
int StatusListView::columnOf(const QString& key) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].key == key)
            return static_cast<int>(i);
    return -1;
}

QStringList StatusListView::columnKeys() const
{
    QStringList keys;
    for (const StatusListColumn& column : columns_)
        keys << column.key;
    return keys;
}

QString StatusListView::columnCaption(int column) const
{
    // Takes a 0-based column, as columnOf returns it.
    return shown_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// The header shows the list's columns with their widths; the model's
// columns beyond them are no columns of the list.
void StatusListView::applyColumns()
{
    // Showing and resizing sections emits sectionResized at once. Without the flag,
    // keepColumnWidth would store a section's old width over widthPixels before the loop applies
    // it.
    applyingColumns_ = true;
    QHeaderView* header = report_->header();
    const int count = headerCount();
    for (int c = 0; c < model_.columnCount(); ++c) {
        header->setSectionHidden(c, c >= count);
        if (c < count)
            header->resizeSection(c, columns_[static_cast<std::size_t>(c)].widthPixels);
    }
    applyingColumns_ = false;
    shown_.announceHeaders(0, model_.columnCount() - 1);
}

// A width the operator drags stays with its column.
void StatusListView::keepColumnWidth(int column, int, int newSize)
{
    if (applyingColumns_ || column < 0 || column >= headerCount())
        return;
    columns_[static_cast<std::size_t>(column)].widthPixels = newSize;
}

bool StatusListView::fullRowSelect() const
{
    return report_->fullRowSelect();
}

void StatusListView::setFullRowSelect(bool on)
{
    report_->setFullRowSelect(on);
}

} // namespace ov::console
