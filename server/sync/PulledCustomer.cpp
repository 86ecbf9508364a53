#include "server/sync/PulledCustomer.h"

#include "server/datastore/Schema.h"
#include "server/datastore/StoredValue.h"
#include "server/datastore/TableColumns.h"
#include "server/sync/XmlNodeText.h"

#include <pugixml.hpp>

#include <iterator>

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

Unexpected<Failure> leftOut(const QString& reason)
{
    return Unexpected(Failure{0, {}, reason});
}

Unexpected<Failure> missing(const char* element)
{
    return leftOut(u"the element %1 is missing"_s.arg(QLatin1String(element)));
}

const char* kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return "a text";
    case ColumnKind::Currency: return "an amount";
    case ColumnKind::Double: return "a number";
    case ColumnKind::Flag: return "a flag";
    case ColumnKind::Integer: return "a 16-bit whole number";
    case ColumnKind::Long: return "a 32-bit whole number";
    case ColumnKind::Date: return "a date";
    }
    return "";
}

// What the element's text must convert as: a number as its column keeps it,
// the others as their kind (a 16-bit element may go to a wider column).
ColumnKind conversionKind(Kind kind, ColumnKind column)
{
    switch (kind) {
    case Kind::Text: return ColumnKind::Text;
    case Kind::Number: return column;
    case Kind::Flag: return ColumnKind::Flag;
    case Kind::Integer: return ColumnKind::Integer;
    case Kind::Long: return ColumnKind::Long;
    case Kind::Date:
    case Kind::DateUnlessEmpty: return ColumnKind::Date;
    }
    return column;
}

// The value to write: the element's text, which the row converts as its
// column keeps it; Empty for a date left as it is. The text is taken only
// when the store's own conversion takes it, range included, so that a value
// the row would refuse leaves this one customer out instead of failing the
// write of the whole reply. Numbers keep their text, so that money reaches
// its column without a detour through binary fractions.
Expected<Variant> converted(const QString& text, const PulledField& field)
{
    if (field.kind == Kind::DateUnlessEmpty && text.isEmpty())
        return Variant();
    const Variant value(text);
    const ColumnKind column = Schema::columnKind(QString(Customers::table), QLatin1String(field.column))
                                  .value_or(ColumnKind::Text);
    for (const ColumnKind kind : {conversionKind(field.kind, column), column}) {
        Failure refused;
        if (!StoredValues::fromVariant(kind, value, refused))
            return leftOut(u"%1 \"%2\" is not %3"_s.arg(QLatin1String(field.element), text,
                                                          QLatin1String(kindName(kind))));
    }
    return value;
}

} // namespace

Expected<PulledCustomer> PulledCustomer::read(const pugi::xml_node& customer)
{
    const pugi::xml_node id = customer.child("ID");
    if (!id)
        return missing("ID");
    PulledCustomer pulled;
    pulled.id = textOf(id);
    pulled.columns.reserve(std::size(PulledFields));
    for (const PulledField& field : PulledFields) {
        const pugi::xml_node element = customer.child(field.element);
        if (!element)
            return missing(field.element);
        Expected<Variant> value = converted(textOf(element), field);
        if (!value)
            return Unexpected(value.error());
        pulled.columns.push_back({field.column, std::move(*value)});
    }
    return pulled;
}

} // namespace ov
