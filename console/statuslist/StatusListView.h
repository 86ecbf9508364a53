#pragma once

#include "console/statuslist/StatusListDrop.h"
#include "console/statuslist/StatusListSortModel.h"
#include "console/statuslist/StatusListControl.h"
#include "console/statuslist/WorkstationStatusModel.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QStackedLayout;

namespace ov::console {

class StatusFieldSettings;
class StatusIconView;
class StatusReportView;

// The workstation status list lvWsStatus: the rows of a WorkstationStatusModel
// shown in one of four views (0 large icons, 1 small icons, 2 list, 3 report)
// that share the order and the selection. Columns are addressed by key and by
// 1-based index; column c shows the model's column c - 1 (the label, then the
// cell at position c), so the cells of a hidden column are still there.
class StatusListView : public QWidget, public StatusListControl {
    Q_OBJECT
public:
    explicit StatusListView(const StatusFieldSettings& settings, QWidget* parent = nullptr);
    ~StatusListView() override;

    // What the commands and dialogs read.
    QStringList keysInListOrder() const override;
    bool isSelected(const QString& key) const override;
    QString currentKey() const override;
    std::optional<QString> cellText(const QString& key, int position) const override;
    std::optional<float> columnWidthTwips(const QString& columnKey) const override;

    // What the view, arrangement, sort and layout routines set and read.
    int viewMode() const override { return viewMode_; }
    void setViewMode(int mode) override;
    int arrangement() const override { return arrangement_; }
    void setArrangement(int arrangement) override;
    int sortKey() const override { return sortKey_; }
    void setSortKey(int key) override;
    int sortOrder() const override { return sortOrder_; }
    void setSortOrder(int order) override;
    bool isSorted() const override { return sorted_; }
    void setSorted(bool sorted) override;
    int headerCount() const override { return static_cast<int>(columns_.size()); }
    QString headerImage(int column) const override;
    bool setHeaderImage(int column, const QString& imageKey) override;
    std::optional<QPointF> iconPositionTwips(const QString& key) const override;
    void setIconPositionTwips(const QString& key, QPointF leftTop) override;
    void setRowText(const QString& key, const QString& text) override;
    void refreshView() override;

    // Columns. Adds a column at a 1-based index; refused (false) for an index
    // below 1 or beyond the column count plus one, and for a key already present.
    bool addColumn(int index, const QString& key, const QString& caption, int widthPixels, int alignment);
    void clearColumns();
    int columnOf(const QString& key) const;
    QStringList columnKeys() const;
    QString columnCaption(int column) const;

    // With full-row selection a click on any cell of a row selects it; without,
    // only a click on its label does.
    bool fullRowSelect() const;
    void setFullRowSelect(bool on);

    // The rows.
    WorkstationStatusModel& rows() { return model_; }
    const WorkstationStatusModel& rows() const { return model_; }
    int rowCount() const { return model_.rowCount(); }
    bool hasRow(const QString& key) const { return model_.rowOf(key) >= 0; }
    // The current row's key, then the keys of the selected rows in list order:
    // what the menus are built for and the commands act on.
    QStringList choice() const;
    // Selects the row of a key alone and makes it the current row; false when it has none.
    bool selectRow(const QString& key);

    // The drop target: the key of the row at a point of the list (empty over
    // its empty space), the row shown as a drop's place, and the owner's say.
    QString HitTest(QPoint point) const;
    void setDropHighlight(const QString& key) { shown_.setDropHighlight(key); }
    QString dropHighlight() const { return shown_.dropHighlight(); }
    void setDropHandlers(StatusListDropHandlers handlers) { drop_->setHandlers(std::move(handlers)); }

    StatusReportView* reportView() const { return report_; }
    StatusIconView* iconView() const { return icons_; }

signals:
    // The list's own events, as the workstation commands handle them.
    void rowClicked(const QString& key);   // a click on a row (the list's ItemClick)
    void rightButtonPressed();             // MouseDown with the right button
    void clicked();                        // any click released on the list
    void focusGained();
    // The current row or the selection moved, by a click, a key or a command.
    void choiceChanged();
    // A click on a column header in the report view (1-based column).
    void columnClicked(int column);

private:
    void connectView(QAbstractItemView* view);
    template <typename View>
    void forwardEvents(View* view);
    QModelIndex shownIndexOf(const QString& key) const;
    void applyColumns();
    void applySort();
    void keepColumnWidth(int column, int oldSize, int newSize);
    int dpiX() const;

    WorkstationStatusModel model_;
    std::vector<StatusListColumn> columns_;
    StatusListSortModel shown_;
    QStackedLayout* stack_ = nullptr;
    StatusReportView* report_ = nullptr;
    StatusIconView* icons_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    StatusListDrop* drop_ = nullptr;
    int viewMode_ = 3;
    int arrangement_ = 0;
    int sortKey_ = 0;
    int sortOrder_ = 0;
    bool sorted_ = false;
    bool applyingColumns_ = false;
};

} // namespace ov::console
