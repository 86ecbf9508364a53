/*
 * Keeps a fixed set of column records and refills them from an XML text. read walks the Field
 * elements, looks up the record of each ID with find and converts Display, Position and Width
 * through readValue. The names in ids and the entries of records_ are parallel: the index of a
 * name is the index of its record, so the two must keep the same order.
 */
#include "console/statuslist/StatusFieldSettings.h"

#include "common/automation/Conversions.h"
#include "common/automation/FormatSettings.h"

#include <pugixml.hpp>

#include <optional>

namespace ov::console {
namespace {

// A missing child gives nothing, while a child that is there but empty gives an empty string,
// which is left to the converter to judge.
std::optional<QString> childText(const pugi::xml_node& field, const char* name)
{
    const pugi::xml_node child = field.child(name);
    if (!child)
        return std::nullopt;
    return QString::fromUtf8(child.text().get());
}

// A number as the server writes it, with the decimal separator of the format setting.
std::optional<double> numberText(const QString& text)
{
    const QChar separator = FormatSettings::current().decimalSeparator;
    QString plain = text.trimmed();
    if (separator != QLatin1Char('.')) {
        // With a comma as separator, "12,5" becomes "12.5", while "12.5" is refused here and not
        // taken for a number with the wrong separator.
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(separator, QLatin1Char('.'));
    }
    return toDouble(Variant(plain));
}

template <class T, class Convert>
bool readValue(const pugi::xml_node& field, const char* name, T& target, Convert convert)
{
    const auto text = childText(field, name);
    if (!text)
        return false;
    const auto value = convert(*text);
    if (!value)
        return false;
    // Written only after the lookup and the conversion succeed, so a failure leaves the old value.
    target = static_cast<T>(*value);
    return true;
}

} // namespace

const std::array<const char*, StatusFieldSettings::Count>& StatusFieldSettings::ids()
{
    static const std::array<const char*, Count> names = {
        "displayworkstationfield", "displaystatefield",       "displaybillidfield",
        "displaycustomerfield",    "displaylogontimefield",   "displayelapsedtimefield",
        "displaypricelistfield",   "displayamountfield",      "displaypaymentfield",
        "displaycreditfield",      "displayactiveappfield",   "displayremainingtimefield",
        "displayremainingamountfield", "displayawardedpointsfield"};
    return names;
}

StatusFieldSetting* StatusFieldSettings::find(const QString& id)
{
    for (std::size_t i = 0; i < Count; ++i) {
        if (id == QLatin1String(ids()[i]))
            return &records_[i];
    }
    return nullptr;
}

const StatusFieldSetting* StatusFieldSettings::find(const QString& id) const
{
    // The other find only looks up and writes nothing, so casting const away here changes no
    // record.
    return const_cast<StatusFieldSettings*>(this)->find(id);
}

bool StatusFieldSettings::read(const QString& document)
{
    pugi::xml_document xml;
    const QByteArray utf8 = document.toUtf8();
    if (!xml.load_buffer(utf8.constData(), static_cast<std::size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return false;
    for (const pugi::xpath_node& found : xml.select_nodes("//Field")) {
        const pugi::xml_node field = found.node();
        const auto id = childText(field, "ID");
        if (!id)
            return false;
        StatusFieldSetting* record = find(*id);
        // Passed over before its values are read, so a bad number under an unknown ID does not end
        // the reading.
        if (!record)
            continue;
        // Each value is set as it is read, so a failing Width leaves the new Display and Position.
        if (!readValue(field, "Display", record->Display, [](const QString& t) { return toInteger(Variant(t)); }) ||
            !readValue(field, "Position", record->Position, [](const QString& t) { return toLong(Variant(t)); }) ||
            !readValue(field, "Width", record->Width, numberText))
            return false;
    }
    return true;
}

} // namespace ov::console
