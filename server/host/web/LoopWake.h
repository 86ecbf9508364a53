#pragma once

#include <QObject>

#include <functional>

namespace ov {

// Wakes the loop from any thread to run one function there. The wake carries
// nothing: what the loop is to take is handed over beside it, under a lock
// of the caller's own, where the thread sanitizer sees it (a function
// carried in Qt's posted event would be written on one thread and read on
// another behind Qt's locks, which it cannot see). Made, woken into and
// destroyed on the loop's thread; wake() may come from any thread while the
// object lives.
class LoopWake : public QObject {
    Q_OBJECT
public:
    explicit LoopWake(std::function<void()> onWake) : onWake_(std::move(onWake)) {}

    void wake();

private:
    Q_INVOKABLE void woken();

    const std::function<void()> onWake_;
};

} // namespace ov
