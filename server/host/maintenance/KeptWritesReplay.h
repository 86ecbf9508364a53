#pragma once

#include "server/services/KeptJournal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ov {

class Connection;
class KeptBillWrites;
struct ServerContext;

// Start-up's first write: the money that a stopped or killed run kept in its
// journal (the store took no writes then) is written, in its order, before
// anything else is settled; the journal is emptied once all of it is written,
// and made ready, with room set aside, for this run. Damaged bytes in it are
// set aside in a file of their own and every whole record around them is
// written; the journal begins afresh, so that no later write follows damage.
// A kept write of a bill this database does not hold as its own is set aside
// in a file beside it and said in full, for the desk. A journal none of whose
// bills this database holds, one the store cannot take now, or something
// other than a file at its path ends the start.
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
    std::optional<QString> setAsideOthers(const QString& journalPath, const std::vector<KeptWrite>& others,
                                          const QStringList& whyNot);
    std::optional<QString> beginAfresh(const QString& journalPath, const KeptJournal::Contents& contents);
    void sayLostWrites(const QString& journalPath);
    void sayDamage(const QString& journalPath, const KeptJournal::Contents& contents, const QString& setAside);

    ServerContext& context_;
    KeptBillWrites& bills_;
    Connection& connection_;
};

} // namespace ov
