#pragma once

#include "common/automation/Expected.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pugi {
class xml_node;
}

namespace ov {

class BillStore;
class OVdb;

// Writes a customer pull reply of the central server into table Customers:
// every customer of the reply and then the reply's SynchID as "CSCSID", in one
// transaction. The first customer that cannot be written (a missing element,
// a value that does not convert, a row the store refuses) undoes the whole
// reply and is logged, so that the next pull asks for the same batch again.
// A reply with a document type declaration is refused and logged the same
// way. A text that is not a pull reply (no SynchID or RecordsNumber) changes nothing.
class CustomerChanges {
public:
    struct Outcome {
        bool applied = false;
        std::int32_t recordsNumber = 0;
    };

    CustomerChanges(OVdb& db, BillStore& store, std::function<void(const QString&)> log);

    Outcome apply(const QString& reply);
    // Logs that a reply was not taken, and why.
    void refuse(const QString& reason);

private:
    struct Refusal {
        QString customer; // empty when the refusal is the reply's, not a customer's
        QString reason;
    };
    // Every customer and the position, kept together or not at all.
    std::optional<Refusal> writeAllOrNothing(const pugi::xml_node& document, std::int32_t synchID);
    std::optional<Refusal> writeAll(const pugi::xml_node& document, std::int32_t synchID);
    // Why the customer was not written, in the failure's text.
    Expected<void> writeCustomer(const pugi::xml_node& customer, const QString& id);

    OVdb& db_;
    BillStore& store_;
    std::function<void(const QString&)> log_;
};

} // namespace ov
