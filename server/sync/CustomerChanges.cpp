#include "server/sync/CustomerChanges.h"

#include "server/datastore/OVdb.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/CustomerCredentials.h"
#include "server/sync/PulledCustomer.h"
#include "server/sync/ReplyDocument.h"
#include "server/sync/SynchCounters.h"
#include "server/sync/SynchText.h"
#include "server/sync/XmlNodeText.h"

#include <pugixml.hpp>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// A customer the store did not take: the reason is the failure's text.
Unexpected<Failure> notWritten(const QString& reason)
{
    return Unexpected(Failure{0, {}, reason});
}

// The first element of the name anywhere in the document.
std::optional<QString> firstText(const pugi::xml_node& document, const char* name)
{
    const pugi::xpath_node found = document.select_node((u"//"_s + QLatin1String(name)).toUtf8().constData());
    if (!found)
        return std::nullopt;
    return textOf(found.node());
}

// The log line of a customer left out; one without ID is named by its place in the reply.
QString leftOutLine(const pugi::xml_node& customer, int place, const QString& reason)
{
    const pugi::xml_node id = customer.child("ID");
    const QString who = id ? u"Customer \"%1\""_s.arg(textOf(id)) : u"Customer number %1 of the reply"_s.arg(place);
    return who + u" from the central server was left out: "_s + reason;
}

} // namespace

CustomerChanges::CustomerChanges(OVdb& db, BillStore& store, WireCodePage wire,
                                 std::function<void(const QString&)> log)
    : db_(db), store_(store), wire_(std::move(wire)), log_(std::move(log))
{
}

CustomerChanges::Outcome CustomerChanges::apply(const QString& reply)
{
    pugi::xml_document document;
    if (const auto refused = ReplyDocument::load(reply, document)) {
        refuse(*refused);
        return {};
    }
    const auto synchID = wholeNumber32(firstText(document, "SynchID").value_or(QString()));
    const auto records = wholeNumber32(firstText(document, "RecordsNumber").value_or(QString()));
    if (!synchID || !records)
        return {};
    QStringList leftOut;
    if (const auto refusal = writeAllOrNothing(document, *synchID, leftOut)) {
        // Logged once the reply's change is undone, so that the line is kept.
        const QString who = refusal->customer.isEmpty() ? QString() : u"customer "_s + refusal->customer + u": "_s;
        refuse(who + refusal->reason);
        return {false, *records};
    }
    // Only for a reply that was kept: an undone one is asked for, and logged, again.
    for (const QString& line : leftOut)
        log_(line);
    return {true, *records};
}

void CustomerChanges::refuse(const QString& reason)
{
    log_(u"The customers from the central server were not taken: "_s + reason);
}

std::optional<CustomerChanges::Refusal> CustomerChanges::writeAllOrNothing(const pugi::xml_node& document,
                                                                           std::int32_t synchID, QStringList& leftOut)
{
    StoreChange change(store_);
    if (auto refusal = writeAll(document, synchID, leftOut))
        return refusal; // the change rolls back as it goes out of scope
    const Expected<void> kept = change.commit(Expected<void>{});
    if (!kept)
        return Refusal{QString(), kept.error().description};
    return std::nullopt;
}

std::optional<CustomerChanges::Refusal> CustomerChanges::writeAll(const pugi::xml_node& document, std::int32_t synchID,
                                                                  QStringList& leftOut)
{
    int place = 0;
    for (const pugi::xpath_node& found : document.select_nodes("//Customer")) {
        const pugi::xml_node customer = found.node();
        const Expected<PulledCustomer> pulled = PulledCustomer::read(customer);
        ++place;
        if (!pulled) {
            leftOut << leftOutLine(customer, place, pulled.error().description);
            continue;
        }
        const RecordsetPtr row = db_.customer(pulled->id);
        if (!row->isOpen())
            return Refusal{pulled->id, u"its row cannot be read: "_s + row->lastError().description};
        // A new account's id must travel to the stations; one already stored goes on being updated.
        if (const Expected<void> taken = CustomerCredentials::checkNewId(pulled->id, wire_); row->eof() && !taken) {
            leftOut << leftOutLine(customer, place, taken.error().description);
            continue;
        }
        if (const Expected<void> written = writeCustomer(*pulled, row); !written)
            return Refusal{pulled->id, written.error().description};
    }
    const Expected<void> stored = store_.write(QString::fromLatin1(SynchCounters::CentralCustomersKey), synchID);
    if (!stored)
        return Refusal{QString(), u"the position "_s + QString::number(synchID) + u" was not stored: "_s
                                      + stored.error().description};
    return std::nullopt;
}

Expected<void> CustomerChanges::writeCustomer(const PulledCustomer& customer, const RecordsetPtr& row)
{
    const bool added = !row->eof()
                       || (row->addNew() && row->setValue(u"cID"_s, Variant(customer.id))
                           && row->setValue(u"cIsLocal"_s, Variant(false)));
    if (!added)
        return notWritten(u"its row cannot be added: "_s + row->lastError().description);
    for (const PulledCustomer::Column& column : customer.columns)
        if (!column.value.isEmpty() && !row->setValue(QString::fromLatin1(column.name), column.value))
            return notWritten(u"%1 was refused: %2"_s.arg(QLatin1String(column.name), row->lastError().description));
    if (!row->update())
        return notWritten(u"the row was refused: "_s + row->lastError().description);
    return {};
}

} // namespace ov
