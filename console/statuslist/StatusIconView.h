#pragma once

#include <QListView>

namespace ov::console {

// The icon views of the workstation status list: 0 large icons with the
// label under the picture, 1 small icons with the label beside it, both free
// to place; 2 a list in columns that Qt lays out itself.
class StatusIconView : public QListView {
    Q_OBJECT
public:
    explicit StatusIconView(QWidget* parent = nullptr);

    // Sets up the view for mode 0, 1 or 2 and an arrangement (0 none, 2 automatic).
    void showMode(int mode, int arrangement);
    // An item's place in the contents, in pixels.
    QPoint itemPosition(const QModelIndex& index) const { return rectForIndex(index).topLeft(); }
    // Places an item; only icons free to be placed move.
    void placeItem(const QModelIndex& index, QPoint position) { setPositionForIndex(position, index); }

signals:
    void rightButtonPressed();
    void released();
    void focusGained();

protected:
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int mode_ = 0;
};

} // namespace ov::console
