#pragma once

#include <QString>

namespace ov {

class Connection;

// What makes a page's connection to the server's database as it was opened
// again, for the next page on its worker: nothing of one page is seen by the
// next, as if the next had opened a connection of its own.
//
// The page's transaction is rolled back, its temporary tables, views and
// triggers (and their indexes) dropped, the files it attached detached, and
// the engine's memory of it (its page cache) given back. The connection's
// settings are read and compared with those it had when opened; no statement
// of the page may be under way (a recordset that was not let go). When any of
// it cannot be made sure, the reset says so and the connection is closed
// instead.
class PageConnectionReset {
public:
    // The connection's settings, in a form compared as a whole; empty when
    // they cannot be read.
    static QString settingsOf(Connection& connection);
    // Whether the connection is now as it was opened, its settings then
    // being `settings`.
    static bool forNextPage(Connection& connection, const QString& settings);
};

} // namespace ov
