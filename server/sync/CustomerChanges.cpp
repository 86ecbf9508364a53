#include "server/sync/CustomerChanges.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "server/sessions/BillStore.h"
#include "server/sync/ReplyDocument.h"
#include "server/sync/SynchCounters.h"
#include "server/sync/SynchText.h"

#include <pugixml.hpp>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

enum class Kind { Text, Number, Flag, Integer, Long, Date, DateUnlessEmpty };

struct PulledField {
    const char* element;
    const char* column;
    Kind kind;
};

// What a pull writes of each customer, in this order. The password, the
// customers counter, the total time, the expiration dates and whether the
// row is local stay the site's own.
constexpr PulledField PulledFields[] = {
    {"FirstName", "cFirstName", Kind::Text},
    {"LastName", "cLastName", Kind::Text},
    {"Address", "cAddress", Kind::Text},
    {"Phone", "cTelephone", Kind::Text},
    {"Fax", "cFax", Kind::Text},
    {"Note", "cNote", Kind::Text},
    {"City", "cCity", Kind::Text},
    {"ZipCode", "cZipCode", Kind::Text},
    {"Credit", "cCredit", Kind::Number},
    {"CanChangePassword", "cCanChangePassword", Kind::Flag},
    {"Enabled", "cEnabled", Kind::Flag},
    {"CustomerGroup", "CGroup", Kind::Text},
    {"Type", "cType", Kind::Integer},
    {"Series", "cPrepaidCard", Kind::Text},
    {"ExpirationDays", "cExpirationDays", Kind::Integer},
    {"GenerationDate", "cGenerationDate", Kind::Date},
    {"ActivationDate", "cActivationDate", Kind::DateUnlessEmpty},
    {"Activated", "cActivated", Kind::Flag},
    {"Site", "cSite", Kind::Text},
    {"TotalBilled", "cTotalAmount", Kind::Number},
    {"TotalPayment", "cTotalPayment", Kind::Number},
    {"LoyaltyMember", "cLoyaltyMember", Kind::Flag},
    {"PointsExpDays", "cPointsExpDays", Kind::Long},
    {"StartupPoints", "CStartupPoints", Kind::Number},
    {"AwardedPoints", "cAwardedPoints", Kind::Number},
    {"UsedPoints", "cUsedPoints", Kind::Number},
    {"PointsActivated", "cPointsActivated", Kind::Flag},
    {"PointsActivationDate", "cPointsActivationDate", Kind::DateUnlessEmpty},
    {"LoyaltyAccount", "cLoyaltyAccount", Kind::Flag},
    {"LoyaltyCredit", "cLoyaltyCredit", Kind::Number},
};

const QString LogSource = u"Server"_s;

QString textOf(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.text().get());
}

// The first element of the name anywhere in the document.
// A customer the store did not take: the reason is the failure's text.
Unexpected<Failure> notWritten(const QString& reason)
{
    return Unexpected(Failure{0, {}, reason});
}

std::optional<QString> firstText(const pugi::xml_node& document, const char* name)
{
    const pugi::xpath_node found = document.select_node((u"//"_s + QLatin1String(name)).toUtf8().constData());
    if (!found)
        return std::nullopt;
    return textOf(found.node());
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "a text";
    case Kind::Number: return "a number";
    case Kind::Flag: return "a flag";
    case Kind::Integer: return "a 16-bit whole number";
    case Kind::Long: return "a 32-bit whole number";
    case Kind::Date:
    case Kind::DateUnlessEmpty: return "a date";
    }
    return "";
}

// The value to store; Empty for a date left as it is; nullopt when the text does not convert.
// Numbers keep their text, so that money reaches its column without a detour through binary fractions.
std::optional<Variant> converted(const QString& text, Kind kind)
{
    const Variant value(text);
    switch (kind) {
    case Kind::Text: return value;
    case Kind::Number: return toDouble(value) ? std::optional<Variant>(value) : std::nullopt;
    case Kind::Flag: {
        const auto flag = toBoolean(value);
        return flag ? std::optional<Variant>(Variant(*flag)) : std::nullopt;
    }
    case Kind::Integer: {
        const auto number = wholeNumber16(text);
        return number ? std::optional<Variant>(Variant(*number)) : std::nullopt;
    }
    case Kind::Long: {
        const auto number = wholeNumber32(text);
        return number ? std::optional<Variant>(Variant(*number)) : std::nullopt;
    }
    case Kind::DateUnlessEmpty:
        if (text.isEmpty())
            return Variant();
        [[fallthrough]];
    case Kind::Date: {
        const auto date = toDate(value);
        return date ? std::optional<Variant>(Variant(*date)) : std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

CustomerChanges::CustomerChanges(OVdb& db, BillStore& store, std::function<void(const QString&)> log)
    : db_(db), store_(store), log_(std::move(log))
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
    if (const auto refusal = writeAllOrNothing(document, *synchID)) {
        // Logged once the reply's change is undone, so that the line is kept.
        const QString who = refusal->customer.isEmpty() ? QString() : u"customer "_s + refusal->customer + u": "_s;
        refuse(who + refusal->reason);
        return {false, *records};
    }
    return {true, *records};
}

void CustomerChanges::refuse(const QString& reason)
{
    log_(u"The customers from the central server were not taken: "_s + reason);
}

std::optional<CustomerChanges::Refusal> CustomerChanges::writeAllOrNothing(const pugi::xml_node& document,
                                                                           std::int32_t synchID)
{
    StoreChange change(store_);
    if (auto refusal = writeAll(document, synchID))
        return refusal; // the change rolls back as it goes out of scope
    const Expected<void> kept = change.commit(Expected<void>{});
    if (!kept)
        return Refusal{QString(), kept.error().description};
    return std::nullopt;
}

std::optional<CustomerChanges::Refusal> CustomerChanges::writeAll(const pugi::xml_node& document, std::int32_t synchID)
{
    for (const pugi::xpath_node& found : document.select_nodes("//Customer")) {
        const pugi::xml_node customer = found.node();
        const pugi::xml_node id = customer.child("ID");
        if (!id)
            return Refusal{u"without ID"_s, u"the element ID is missing"_s};
        if (const Expected<void> written = writeCustomer(customer, textOf(id)); !written)
            return Refusal{textOf(id), written.error().description};
    }
    const Expected<void> stored = store_.write(QString::fromLatin1(SynchCounters::CentralCustomersKey), synchID);
    if (!stored)
        return Refusal{QString(), u"the position "_s + QString::number(synchID) + u" was not stored: "_s
                                      + stored.error().description};
    return std::nullopt;
}

Expected<void> CustomerChanges::writeCustomer(const pugi::xml_node& customer, const QString& id)
{
    const RecordsetPtr row = db_.customer(id);
    if (!row->isOpen())
        return notWritten(u"its row cannot be read: "_s + row->lastError().description);
    const bool added = !row->eof()
                       || (row->addNew() && row->setValue(u"cID"_s, Variant(id))
                           && row->setValue(u"cIsLocal"_s, Variant(false)));
    if (!added)
        return notWritten(u"its row cannot be added: "_s + row->lastError().description);
    for (const PulledField& field : PulledFields) {
        const pugi::xml_node element = customer.child(field.element);
        if (!element)
            return notWritten(u"the element %1 is missing"_s.arg(QLatin1String(field.element)));
        const QString text = textOf(element);
        const std::optional<Variant> value = converted(text, field.kind);
        if (!value)
            return notWritten(u"%1 \"%2\" is not %3"_s.arg(QLatin1String(field.element), text,
                                                            QLatin1String(kindName(field.kind))));
        if (!value->isEmpty() && !row->setValue(QString::fromLatin1(field.column), *value))
            return notWritten(u"%1 was refused: %2"_s.arg(QLatin1String(field.element), row->lastError().description));
    }
    if (!row->update())
        return notWritten(u"the row was refused: "_s + row->lastError().description);
    return {};
}

} // namespace ov
