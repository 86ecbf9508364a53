#pragma once

#include <QString>

#include <optional>

namespace ov {

class Connection;
class KeptBillWrites;
struct ServerContext;

// Start-up's first write: the money that a stopped or killed run kept in its
// journal (the store took no writes then) is written, in its order, before
// anything else is settled; the journal goes once all of it is written. A
// journal whose bills this database does not hold, or one the store cannot
// take now, ends the start, and nothing is touched.
class KeptWritesReplay {
public:
    // How long the start waits for another program's write lock.
    static constexpr int PatienceMs = 5000;

    KeptWritesReplay(ServerContext& context, KeptBillWrites& bills, Connection& connection)
        : context_(context), bills_(bills), connection_(connection)
    {
    }

    // Why the start ends, or nothing when all is written (or nothing was kept).
    std::optional<QString> run(const QString& journalPath);

private:
    std::optional<QString> writeAll(const QString& journalPath);

    ServerContext& context_;
    KeptBillWrites& bills_;
    Connection& connection_;
};

} // namespace ov
