/*
 * Prepares what one customer group gets at one workstation group. FromDatabase lays out a
 * weekday-by-hour grid of price list names, and CurrentPriceList later reads it at the clock's
 * present hour. The other loaders and the generators turn store rows and plain fields into XML
 * texts kept in public fields. Each step uses the fields as they stand at the call, so both group
 * ids, StandardRate and the logon and clean-up fields have to be set beforehand.
 */
#include "server/sessions/OVLogonProfile.h"

#include "common/automation/PropertyBinding.h"
#include "common/xml/XmlWriter.h"
#include "server/sessions/OVPriceLists.h"

namespace ov {

namespace {

// Writes one Key and Value pair as a closed Setting element, so the caller only has to keep the
// surrounding element open.
void writeSetting(XmlWriter& xml, const QString& key, const QString& value)
{
    xml.start(QStringLiteral("Setting"));
    xml.element(QStringLiteral("Key"), key);
    xml.element(QStringLiteral("Value"), value);
    xml.end();
}

// Sunday = 1 ... Saturday = 7.
int basicWeekday(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0 before the shift: 7
    // gives 1, Monday's 1 gives 2, Saturday's 6 gives 7. The result indexes the first dimension of
    // HourlyPriceLists.
    return date.dayOfWeek() % 7 + 1;
}

} // namespace

// The clock is kept by address and must outlive the profile. Source and price lists may be null:
// the loaders then behave as after a failed read, and CurrentPriceList returns names unresolved.
OVLogonProfile::OVLogonProfile(std::shared_ptr<LogonProfileSource> source,
                               std::shared_ptr<const OVPriceLists> priceLists, const Clock& clock)
    : source_(std::move(source)), priceLists_(std::move(priceLists)), clock_(&clock)
{
}

// Happy hours overwrite single cells: the hour that starts at the row's From.
void OVLogonProfile::FromDatabase()
{
    // Weekdays 1 to 7 and hours 0 to 23 are reset before the read, so happy hours of an earlier
    // load vanish and a failed read still leaves StandardRate in each of these cells.
    for (int day = 1; day < Weekdays; ++day)
        for (int hour = 0; hour < Hours - 1; ++hour)
            HourlyPriceLists[day][hour] = StandardRate;
    const CatalogRead rows = source_ ? source_->cgwgHappyHours(CustomerGroup, WorkstationGroup) : std::nullopt;
    if (!rows)
        return;
    for (const CatalogRow& row : *rows) {
        const auto day = row.get<std::int16_t>(QStringLiteral("cgwghhWeekday"));
        const auto hour = row.get<std::int16_t>(QStringLiteral("cgwghhFrom"));
        const auto price = row.get<QString>(QStringLiteral("cgwghhPrice"));
        // The values index fixed arrays directly, so a row with a missing column or an index
        // outside the grid is skipped and the remaining rows still count.
        if (!day || !hour || !price || *day < 0 || *day >= Weekdays || *hour < 0 || *hour >= Hours)
            continue;
        // Weekday 2 with From 17 changes Monday 17:00 to 17:59 and nothing after it. When two rows
        // name the same cell, the later row stays.
        HourlyPriceLists[*day][*hour] = *price;
    }
}

QString OVLogonProfile::CurrentPriceList() const
{
    // One clock reading supplies both indices; two readings around midnight could pair the old
    // weekday with the new hour.
    const QDateTime now = clock_->now();
    QString name = StandardRate;
    const QString& cell = HourlyPriceLists[basicWeekday(now.date())][now.time().hour()];
    // A cell is empty before the first FromDatabase, or when a row carries an empty price;
    // StandardRate then applies.
    if (!cell.isEmpty())
        name = cell;
    return priceLists_ ? priceLists_->PriceListName(name) : name;
}

void OVLogonProfile::appFromDatabase()
{
    // Emptied before the read, so a failed or empty read leaves no application names from an
    // earlier load.
    applications_.clear();
    const CatalogRead rows = source_ ? source_->cgwgDisallowedApplications(CustomerGroup, WorkstationGroup) : std::nullopt;
    if (!rows || rows->empty())
        return;
    XmlWriter xml;
    xml.start(QStringLiteral("DisallowedApplications"));
    for (const CatalogRow& row : *rows) {
        const QString application = textOf(row.value(QStringLiteral("cgwgdaApplication")));
        xml.element(QStringLiteral("Application"), application);
        // The same text feeds the XML and the collection, which keeps the document for the client
        // and Applications in step.
        applications_.add(application, application);
    }
    xml.end();
    xmlDisallowedApplications = xml.text();
}

void OVLogonProfile::urlsFromDatabase()
{
    DisallowedUrls.clear();
    const CatalogRead rows = source_ ? source_->cgwgDisallowedUrls(CustomerGroup, WorkstationGroup) : std::nullopt;
    if (!rows || rows->empty())
        return;
    XmlWriter xml;
    xml.start(QStringLiteral("DisallowedUrls"));
    // The URL elements follow the order in which the source returns its rows.
    for (const CatalogRow& row : *rows)
        xml.element(QStringLiteral("URL"), textOf(row.value(QStringLiteral("cgwgduURL"))));
    xml.end();
    xmlUrls = xml.text();
}

// The text is a snapshot of the logon fields. After changing WindowsLogonID, WindowsLogonPassword
// or wsDomainName, call this again or the old values remain in xmlWindowsSettings.
void OVLogonProfile::GenerateWindowsSettings()
{
    const QString on = QStringLiteral("1");
    XmlWriter xml;
    xml.start(QStringLiteral("WindowsSettings"));
    writeSetting(xml, QStringLiteral("AutoAdminLogon"), on);
    writeSetting(xml, QStringLiteral("ForceAutoLogon"), on);
    writeSetting(xml, QStringLiteral("DefaultUserName"), WindowsLogonID);
    writeSetting(xml, QStringLiteral("DefaultPassword"), WindowsLogonPassword);
    writeSetting(xml, QStringLiteral("DefaultDomainName"), wsDomainName);
    xml.end();
    xmlWindowsSettings = xml.text();
}

// The client expects DelIEHistory before DelIETemp.
void OVLogonProfile::GenerateCleanUpSettings()
{
    XmlWriter xml;
    xml.start(QStringLiteral("CleanUpSettings"));
    // The options are 16-bit numbers and are written as decimal text, so a value of 1 becomes "1".
    writeSetting(xml, QStringLiteral("CloseAllApp"), QString::number(CloseAllApp));
    writeSetting(xml, QStringLiteral("DelMyDocs"), QString::number(DelMyDocs));
    writeSetting(xml, QStringLiteral("DelIEHistory"), QString::number(DelIEHistory));
    writeSetting(xml, QStringLiteral("DelIETemp"), QString::number(DelIETemp));
    xml.end();
    xmlCleanUpOptions = xml.text();
}

const MemberTable<OVLogonProfile>& OVLogonProfile::members()
{
    // The lambda runs once, on the first call; the language makes that initialisation thread-safe,
    // and later calls return the same table.
    static const MemberTable<OVLogonProfile> table = [] {
        using T = OVLogonProfile;
        MemberTable<T> t(QStringLiteral("OVLogonProfile"));
        publicVariable(t, QStringLiteral("CustomerGroup"), &T::CustomerGroup);
        publicVariable(t, QStringLiteral("WorkstationGroup"), &T::WorkstationGroup);
        publicVariable(t, QStringLiteral("StandardRate"), &T::StandardRate);
        publicVariable(t, QStringLiteral("StartUpFee"), &T::StartUpFee);
        publicVariable(t, QStringLiteral("RoundTo"), &T::RoundTo);
        publicVariable(t, QStringLiteral("SecurityProfile"), &T::SecurityProfile);
        publicVariable(t, QStringLiteral("Enabled"), &T::Enabled);
        publicVariable(t, QStringLiteral("placeOpenBill"), &T::placeOpenBill);
        publicVariable(t, QStringLiteral("WindowsLogonID"), &T::WindowsLogonID);
        publicVariable(t, QStringLiteral("WindowsLogonPassword"), &T::WindowsLogonPassword);
        publicVariable(t, QStringLiteral("wsDomainName"), &T::wsDomainName);
        publicVariable(t, QStringLiteral("CloseAllApp"), &T::CloseAllApp);
        publicVariable(t, QStringLiteral("DelMyDocs"), &T::DelMyDocs);
        publicVariable(t, QStringLiteral("DelIETemp"), &T::DelIETemp);
        publicVariable(t, QStringLiteral("DelIEHistory"), &T::DelIEHistory);
        publicVariable(t, QStringLiteral("StoreUrlStats"), &T::StoreUrlStats);
        publicVariable(t, QStringLiteral("LoyaltyGroup"), &T::LoyaltyGroup);
        publicVariable(t, QStringLiteral("DisallowedUrls"), &T::DisallowedUrls);
        publicVariable(t, QStringLiteral("xmlUrls"), &T::xmlUrls);
        publicVariable(t, QStringLiteral("xmlDisallowedApplications"), &T::xmlDisallowedApplications);
        publicVariable(t, QStringLiteral("xmlWindowsSettings"), &T::xmlWindowsSettings);
        publicVariable(t, QStringLiteral("xmlCleanUpOptions"), &T::xmlCleanUpOptions);
        // Callers by name receive the names as an array.
        t.get(QStringLiteral("Applications"), [](T& self) {
            std::vector<Variant> names;
            // Only the second half of an entry is copied, since the key repeats the name.
            for (const auto& entry : self.Applications().entries())
                names.emplace_back(entry.second);
            return VariantArray::fromList(std::move(names));
        });
        t.method(QStringLiteral("FromDatabase"), &T::FromDatabase);
        t.method(QStringLiteral("CurrentPriceList"), &T::CurrentPriceList);
        t.method(QStringLiteral("appFromDatabase"), &T::appFromDatabase);
        t.method(QStringLiteral("urlsFromDatabase"), &T::urlsFromDatabase);
        t.method(QStringLiteral("GenerateWindowsSettings"), &T::GenerateWindowsSettings);
        t.method(QStringLiteral("GenerateCleanUpSettings"), &T::GenerateCleanUpSettings);
        return t;
    }();
    return table;
}

} // namespace ov
