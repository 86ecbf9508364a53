#pragma once

#include "common/automation/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ov {

struct KeptWrite;

// Where a kept write goes: the store, which knows what its data says. A write
// that reached the store before (a journal replayed twice) is taken as done,
// never written again.
class KeptWriteTarget {
public:
    virtual ~KeptWriteTarget() = default;
    virtual Expected<void> write(const KeptWrite& write) = 0;
    // Whether the last write found the store holding it already, and so
    // wrote nothing.
    virtual bool lastFoundInStore() const { return false; }
};

// One write of money to the store: a bill's charged minutes or its finish with
// the charge to the account. It carries what it writes as data, so that it can
// be written later as it was meant, by this run or, from the journal, the next.
struct KeptWrite {
    // Whose write it is (a bill): a later write of the same key never
    // overtakes an earlier one.
    QString key;
    // The station, as the reports name it.
    QString source;
    // What it is, in full: enough for the desk to enter it by hand.
    QString what;
    // A running bill's state: a later state of the same key takes the place of
    // one still waiting, rather than waiting behind it.
    bool replaceable = false;
    // What the target writes, in the target's own form.
    QByteArray data;
    // When the store first refused the key's write, and why.
    QDateTime keptAt;
    QString reason;
    // Not kept on disk: the next start hands in its own.
    KeptWriteTarget* target = nullptr;

    Expected<void> run() const { return target->write(*this); }
};

// A money write as its maker holds it: written to the store as it stands, and
// made into a kept write (its description and its data) only when the store
// cannot take it, so that a write the store takes at once costs no more than
// the write itself. KeptWrites asks for either only while it writes it.
class MoneyWrite {
public:
    virtual ~MoneyWrite() = default;
    // The write as a kept write's target would make it (no keeping time).
    virtual Expected<void> writeNow() = 0;
    virtual KeptWrite kept() const = 0;
};

} // namespace ov
