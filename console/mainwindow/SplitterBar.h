#pragma once

#include <QWidget>

namespace ov::console {

// An invisible bar between two parts of the main window that the operator
// drags with the mouse; it reports the button and the pointer, in its own
// pixels, and keeps the moves while the button is held.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    SplitterBar(Qt::Orientation orientation, QWidget* parent);
    Qt::Orientation orientation() const { return orientation_; }

signals:
    void pressed();
    void moved(QPoint pointer);
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation orientation_;
};

} // namespace ov::console
