#pragma once

#include "server/datastore/Connection.h"

#include <QString>

#include <optional>
#include <vector>

namespace ov {

// The connections of a worker's GetConnections kept for its later pages: at
// most one for each file (by the name the page gave) and Bound files in all,
// the one least recently used closed past that. Each is kept reset
// (PageConnectionReset) and given out again only while an open of that name
// would give it: its file still at the path (not replaced, moved or
// removed), its settings those it was opened with. The path rules are the
// caller's, before each take.
class KeptConnections {
public:
    static constexpr int Bound = 4;

    struct Kept {
        ConnectionPtr connection;
        // Its settings as it was opened (PageConnectionReset::settingsOf).
        QString settings;
    };

    KeptConnections() = default;
    ~KeptConnections() { closeAll(); }
    KeptConnections(const KeptConnections&) = delete;
    KeptConnections& operator=(const KeptConnections&) = delete;

    // The connection kept for `file`, no longer kept: nothing when none is,
    // or when the one kept is not what an open would give now (closed then).
    std::optional<Kept> take(const QString& file);
    // Keeps a connection reset for the pages to come. False, keeping
    // nothing, when one of that file is kept already.
    bool keep(const QString& file, Kept kept);
    // Closes the one kept for `file`, if any.
    void drop(const QString& file);
    void closeAll();
    bool empty() const { return kept_.empty(); }

private:
    struct Entry {
        QString file;
        Kept kept;
    };
    std::vector<Entry>::iterator find(const QString& file);

    // The least recently used first.
    std::vector<Entry> kept_;
};

} // namespace ov
