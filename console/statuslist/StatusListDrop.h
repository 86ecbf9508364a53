#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QWidget;

namespace ov::console {

class StatusListView;

// What the owner of the workstation list decides about something dragged over
// it. Points are in the list's coordinates; the data is the drag's plain text.
struct StatusListDropHandlers {
    // Nothing: the drag is none of the owner's and the list's own handling goes
    // on. Otherwise the effect: 0 none (refused), 1 copy.
    std::function<std::optional<int>(const QString& data, QPoint point)> dragOver;
    // True when the drop was the owner's.
    std::function<bool(const QString& data, QPoint point)> drop;
};

// Makes the views of the workstation list a drop target: the owner's handlers
// decide over every drag, and the drop highlight goes when a drag leaves.
class StatusListDrop : public QObject {
public:
    explicit StatusListDrop(StatusListView& list);

    void watch(QWidget* viewport);
    void setHandlers(StatusListDropHandlers handlers) { handlers_ = std::move(handlers); }

    static constexpr int NoEffect = 0;
    static constexpr int CopyEffect = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dragOver(QWidget* viewport, QDragMoveEvent* event);
    bool drop(QWidget* viewport, QDropEvent* event);
    QPoint listPoint(QWidget* viewport, QPointF position) const;

    StatusListView& list_;
    StatusListDropHandlers handlers_;
};

} // namespace ov::console
