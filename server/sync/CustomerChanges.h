#pragma once

#include "common/automation/Expected.h"
#include "server/datastore/Recordset.h"
#include "server/sessions/WireCodePage.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace pugi {
class xml_node;
}

namespace ov {

class BillStore;
class OVdb;
struct PulledCustomer;

// Writes a customer pull reply of the central server into table Customers:
// every customer of the reply and then the reply's SynchID as "CSCSID", in one
// transaction. A customer whose own data cannot be taken (a missing element,
// a value that does not convert or lies past its column's range) is left out
// with a line in the log, and the others are written: one bad customer must
// not hold back every later one. So is a new customer whose id a workstation
// could not carry (CustomerCredentials).
// A store that cannot take the reply (a row it cannot read or write, the
// position or the commit refused) undoes the whole reply, which is logged, so
// that the next pull asks for the same batch again. A reply with a document
// type declaration is refused and logged the same way. A text that is not a
// pull reply (no SynchID or RecordsNumber) changes nothing.
class CustomerChanges {
public:
    struct Outcome {
        bool applied = false;
        std::int32_t recordsNumber = 0;
    };

    CustomerChanges(OVdb& db, BillStore& store, WireCodePage wire, std::function<void(const QString&)> log);

    Outcome apply(const QString& reply);
    // Logs that a reply was not taken, and why.
    void refuse(const QString& reason);

private:
    struct Refusal {
        QString customer; // empty when the refusal is the reply's, not a customer's
        QString reason;
    };
    // Every customer that can be taken and the position, kept together or not
    // at all; the lines for the customers left out are added to `leftOut`.
    std::optional<Refusal> writeAllOrNothing(const pugi::xml_node& document, std::int32_t synchID,
                                             QStringList& leftOut);
    std::optional<Refusal> writeAll(const pugi::xml_node& document, std::int32_t synchID, QStringList& leftOut);
    // Why the store did not take the customer, in the failure's text. The
    // row is the customer's as read, or none (at EOF) for a new account.
    Expected<void> writeCustomer(const PulledCustomer& customer, const RecordsetPtr& row);

    OVdb& db_;
    BillStore& store_;
    WireCodePage wire_; // the workstations' code page, which a new id must go in
    std::function<void(const QString&)> log_;
};

} // namespace ov
