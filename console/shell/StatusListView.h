#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace ov::console {

// The workstation status list: columns addressed by key, rows by workstation
// name, and the view mode (0 large icons, 1 small icons, 2 list, 3 report).
class StatusListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit StatusListView(QWidget* parent = nullptr);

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

private:
    QStringList keys_;
    int viewMode_ = 3;
};

} // namespace ov::console
