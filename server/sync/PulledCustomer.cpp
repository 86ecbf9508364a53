#include "server/sync/PulledCustomer.h"

#include "common/automation/Conversions.h"
#include "server/sync/SynchText.h"
#include "server/sync/XmlNodeText.h"

#include <pugixml.hpp>

#include <iterator>
#include <optional>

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
        const QString text = textOf(element);
        std::optional<Variant> value = converted(text, field.kind);
        if (!value)
            return leftOut(u"%1 \"%2\" is not %3"_s.arg(QLatin1String(field.element), text,
                                                        QLatin1String(kindName(field.kind))));
        pulled.columns.push_back({field.column, std::move(*value)});
    }
    return pulled;
}

} // namespace ov
