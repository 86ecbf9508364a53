#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ov::console {

// A command that moves money, as the console asked for it: its name and what
// its window was opened with (customer, bill, amount, workstation), in order.
struct MoneyCommand {
    struct Value {
        QString name;
        QString value;
    };
    QString command;
    QList<Value> values;

    bool isEmpty() const { return command.isEmpty(); }
    // "Payment: customer c-7, amount 12.5"
    QString line() const;
};

// The windows that may send a money command. Each says, when asked, the
// command whose form it sent and whose answer has not come; a console that
// loses its server names them, so that the desk checks the account before
// taking the money again.
class MoneyCommandsInFlight {
public:
    using Source = std::function<std::optional<MoneyCommand>()>;

    // The source is asked for as long as its owner lives.
    void add(QObject* owner, Source source);
    // The commands on their way now, in the order their windows were added.
    QList<MoneyCommand> pending() const;

private:
    struct Entry {
        QPointer<QObject> owner;
        Source source;
    };
    std::vector<Entry> entries_;
};

} // namespace ov::console
