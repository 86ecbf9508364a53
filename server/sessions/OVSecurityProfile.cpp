/*
 * Turns the stored settings of one security profile into a single XML text. FromDatabase reads the
 * rows for the profile's Name, has writePolicy add a Policy element for each, and keeps the result
 * in PolicyCommand. Name must therefore be set before the call.
 */
#include "server/sessions/OVSecurityProfile.h"

#include "common/automation/PropertyBinding.h"
#include "common/xml/XmlWriter.h"

#include <cmath>

namespace ov {

namespace {

void writePolicy(XmlWriter& xml, const CatalogRow& row)
{
    xml.start(QStringLiteral("Policy"));
    xml.element(QStringLiteral("Directory"), textOf(row.value(QStringLiteral("spdDirectory"))));
    xml.element(QStringLiteral("Key"), textOf(row.value(QStringLiteral("spdPolicyKey"))));
    // The stored flag -1 means on, which the client reads as 1. A value that
    // is not a number leaves the element out.
    const Variant value = row.value(QStringLiteral("spdValue"));
    // Tested before the conversion to a number, so a setting without a value still sends an empty
    // Value element.
    if (value.isNull() || value.isEmpty()) {
        xml.element(QStringLiteral("Value"), QString());
    } else if (const std::optional<double> number = toDouble(value)) {
        // The sign is dropped from any number, not only from -1: -20 goes out as 20.
        xml.element(QStringLiteral("Value"), formatNumber(std::fabs(*number)));
    }
    xml.end();
}

} // namespace

void OVSecurityProfile::FromDatabase()
{
    const CatalogRead rows = source_ ? source_->SecurityProfileDetails(Name) : std::nullopt;
    // Leaves PolicyCommand as it was, which on a newly made profile is empty.
    if (!rows || rows->empty())
        return;
    XmlWriter xml;
    xml.start(QStringLiteral("Policies"));
    for (const CatalogRow& row : *rows)
        writePolicy(xml, row);
    xml.end();
    PolicyCommand = xml.text();
}

const MemberTable<OVSecurityProfile>& OVSecurityProfile::members()
{
    static const MemberTable<OVSecurityProfile> table = [] {
        using T = OVSecurityProfile;
        MemberTable<T> t(QStringLiteral("OVSecurityProfile"));
        publicVariable(t, QStringLiteral("Name"), &T::Name);
        publicVariable(t, QStringLiteral("Default"), &T::Default);
        publicVariable(t, QStringLiteral("PolicyCommand"), &T::PolicyCommand);
        t.method(QStringLiteral("FromDatabase"), &T::FromDatabase);
        return t;
    }();
    return table;
}

} // namespace ov
