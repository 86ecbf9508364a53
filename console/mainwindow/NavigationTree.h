#pragma once

#include <QTreeWidget>

namespace ov::console {

// The navigation tree of the main window. A node reached with the keys
// (arrows, Home, End, a letter) or confirmed with Enter or Space is chosen as
// a click chooses it, so the pane shown always follows the highlight.
class NavigationTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit NavigationTree(QWidget* parent = nullptr);

signals:
    void nodeChosenByKey(QTreeWidgetItem* node);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ov::console
