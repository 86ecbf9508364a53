#pragma once

#include "console/status/WorkstationList.h"

#include <QStringList>
#include <QTreeWidget>

namespace ov::console {

// The workstation status list: columns addressed by key, rows by workstation
// name, and the view mode (0 large icons, 1 small icons, 2 list, 3 report).
// The row key is kept in column 0 under Qt::UserRole; cell position p is column p - 1.
class StatusListView : public QTreeWidget, public WorkstationList {
    Q_OBJECT
public:
    explicit StatusListView(QWidget* parent = nullptr);

    QStringList keysInListOrder() const override;
    bool isSelected(const QString& key) const override;
    QString currentKey() const override;
    std::optional<QString> cellText(const QString& key, int position) const override;
    std::optional<float> columnWidthTwips(const QString& columnKey) const override;

    // Adds a column at a 1-based index; refused (false) for an index below 1 or
    // beyond the column count plus one, and for a key already present.
    bool addColumn(int index, const QString& key, const QString& caption, int widthPixels, int alignment);
    void clearColumns();
    int columnOf(const QString& key) const { return static_cast<int>(keys_.indexOf(key)); }
    const QStringList& columnKeys() const { return keys_; }

    // The row of a workstation, added when missing.
    QTreeWidgetItem* rowFor(const QString& name);
    QTreeWidgetItem* findRow(const QString& name) const;

    int viewMode() const { return viewMode_; }
    void setViewMode(int mode) { viewMode_ = mode; }

signals:
    // The list's own events, as the workstation commands handle them.
    void rowClicked(const QString& key);   // a click on a row (the list's ItemClick)
    void rightButtonPressed();             // MouseDown with the right button
    void clicked();                        // any click released on the list
    void focusGained();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QStringList keys_;
    int viewMode_ = 3;
};

} // namespace ov::console
