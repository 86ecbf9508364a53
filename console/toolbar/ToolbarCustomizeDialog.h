#pragma once

#include "console/toolbar/ToolbarLayout.h"

#include <QDialog>

class QListWidget;

namespace ov::console {

// The toolbar's customize dialog: the items in their order, each shown or not;
// the operator moves an item up or down and ticks it on or off. Every change
// is reported at once.
class ToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    // Names the items by their captions (a separator is "Separator").
    ToolbarCustomizeDialog(const std::vector<ToolbarItem>& items, const QStringList& captions, QWidget* owner);

    std::vector<ToolbarItem> arrangement() const;
    void moveCurrent(int step);
    // Makes the item with the id the current one; false when there is none.
    bool selectItem(const QString& id);
    void toggleCurrent();

signals:
    void changed(const std::vector<ToolbarItem>& items);

private:
    QListWidget* list_;
};

} // namespace ov::console
