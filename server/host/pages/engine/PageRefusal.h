#pragma once

#include <QObject>
#include <QString>

class QJSEngine;

namespace ov {

// What the engine cannot run safely (a regular expression or a proxy nested
// too deep) is refused by the page runtime before the engine runs it: the
// page is stopped, as Response.End stops it, so that no catch of the page can
// go on past it, and the reason is kept for the log. Made and used on the
// worker's thread only.
class PageRefusal : public QObject {
    Q_OBJECT
public:
    explicit PageRefusal(QJSEngine& engine) : engine_(engine) {}

    // stack: the script's stack where it was refused, for its line.
    Q_INVOKABLE void refuse(const QString& reason, const QString& stack);

    // Why the page running now was refused; empty when it was not.
    const QString& reason() const { return reason_; }
    const QString& stack() const { return stack_; }
    void clear()
    {
        reason_.clear();
        stack_.clear();
    }

private:
    QJSEngine& engine_;
    QString reason_;
    QString stack_;
};

} // namespace ov
