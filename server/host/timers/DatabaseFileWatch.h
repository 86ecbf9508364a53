#pragma once

#include <QString>

namespace ov {

class Connection;
struct Failure;
class ConnectionHold;
struct ServerContext;

// The database file as the running server checks it each minute: once its
// path names another file, or none (deleted, renamed, replaced by a backup),
// nothing more is written to the file the server holds open, which nobody
// will read again. The money writes are kept as for a store that takes no
// writes (in the journal, for the next start), and logons are refused.
class DatabaseFileWatch {
public:
    // The hold asks it before every money write, too (between two minutes).
    DatabaseFileWatch(ServerContext& context, Connection& connection, ConnectionHold& hold);
    ~DatabaseFileWatch();
    DatabaseFileWatch(const DatabaseFileWatch&) = delete;
    DatabaseFileWatch& operator=(const DatabaseFileWatch&) = delete;

    // True once the file has left its path (said once).
    bool check();

private:
    // A money write found its bill's row gone or another's (the file at the
    // path is not the one the server wrote its bills to), or the file damaged.
    void heldForGood(const Failure& why);
    // What happened, where the money is, and what the administrator does.
    void sayHeld(const QString& what, const QString& action);

    ServerContext& context_;
    Connection& connection_;
    ConnectionHold& hold_;
    bool lost_ = false;
};

} // namespace ov
