/*
 * Loads logon profiles, one for each pair of customer group and workstation group.
 * PopulateFromDatabase walks the customer groups, loadGroup reads the workstation groups of each,
 * and loadProfile builds the finished profile that is stored under keyOf. Group rows supply the
 * settings shared by all pairs of a group, pair rows those that differ by workstation group.
 * Source, price lists and clock are passed on to the profiles, which use them again after loading.
 */
#include "server/sessions/OVLogonProfiles.h"

#include "server/sessions/CollectionMembers.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"

namespace ov {

// The clock's address also goes into each loaded profile, so the clock must outlive those profiles
// as well as this collection.
OVLogonProfiles::OVLogonProfiles(std::shared_ptr<LogonProfileSource> source,
                                 std::shared_ptr<const OVPriceLists> priceLists,
                                 std::shared_ptr<const OVSecurityProfiles> securityProfiles, const Clock& clock)
    : source_(std::move(source))
    , priceLists_(std::move(priceLists))
    , securityProfiles_(std::move(securityProfiles))
    , clock_(&clock)
{
}

OVLogonProfiles::ProfilePtr OVLogonProfiles::Item(const Variant& vntIndexKey) const
{
    const ProfilePtr* found = profiles_.item(vntIndexKey);
    return found ? *found : nullptr;
}

void OVLogonProfiles::PopulateFromDatabase()
{
    // Clearing comes before the read, so a failed read leaves the collection empty. Profiles that
    // callers still hold stay alive through their shared pointers.
    profiles_.clear();
    const CatalogRead groups = source_ ? source_->CustomerGroups() : std::nullopt;
    if (!groups)
        return;
    for (const CatalogRow& group : *groups)
        loadGroup(group);
}

void OVLogonProfiles::loadGroup(const CatalogRow& group)
{
    const QString groupId = group.get<QString>(QStringLiteral("cgId")).value_or(QString());
    // Set before the pairs are read, so a group without workstation groups can still be the
    // default. If several groups carry the flag, the last one read wins.
    if (group.get<bool>(QStringLiteral("cgDefault")).value_or(false))
        DefCustomerGroup = groupId;
    // The source is used without a null test because PopulateFromDatabase gets here only after a
    // read through it.
    const CatalogRead pairs = source_->CustomerGroupWorkstationGroups(groupId);
    if (!pairs)
        return;
    for (const CatalogRow& pair : *pairs) {
        const ProfilePtr profile = loadProfile(group, pair);
        profiles_.add(keyOf(profile->CustomerGroup, profile->WorkstationGroup), profile);
    }
}

OVLogonProfiles::ProfilePtr OVLogonProfiles::loadProfile(const CatalogRow& group, const CatalogRow& pair) const
{
    auto profile = std::make_shared<OVLogonProfile>(source_, priceLists_, *clock_);
    group.readInto(QStringLiteral("cgId"), profile->CustomerGroup);
    pair.readInto(QStringLiteral("cgwgWorkstationGroup"), profile->WorkstationGroup);
    // A price list or security profile that the column does not name falls back to the default.
    const QString priceList = pair.get<QString>(QStringLiteral("cgwgPrice")).value_or(QString());
    // Resolved here because FromDatabase copies StandardRate into the hourly grid. Without price
    // lists the name stays empty.
    profile->StandardRate = priceLists_ ? priceLists_->PriceListName(priceList) : QString();
    pair.readInto(QStringLiteral("cgwgStartup"), profile->StartUpFee);
    pair.readInto(QStringLiteral("cgwgRoundTo"), profile->RoundTo);
    const QString security = pair.get<QString>(QStringLiteral("cgwgSecurityProfile")).value_or(QString());
    profile->SecurityProfile = securityProfiles_ ? securityProfiles_->SecurityProfileName(security) : QString();
    pair.readInto(QStringLiteral("cgwgEnabled"), profile->Enabled);
    group.readInto(QStringLiteral("cgOpenBills"), profile->placeOpenBill);
    group.readInto(QStringLiteral("cgWindowsUserID"), profile->WindowsLogonID);
    group.readInto(QStringLiteral("cgWindowsUserPassword"), profile->WindowsLogonPassword);
    group.readInto(QStringLiteral("cgDomainName"), profile->wsDomainName);
    group.readInto(QStringLiteral("cgCloseAllApp"), profile->CloseAllApp);
    group.readInto(QStringLiteral("cgDelMyDocs"), profile->DelMyDocs);
    group.readInto(QStringLiteral("cgDelIETemp"), profile->DelIETemp);
    group.readInto(QStringLiteral("cgDelIEHistory"), profile->DelIEHistory);
    group.readInto(QStringLiteral("cgStoreURLStatistics"), profile->StoreUrlStats);
    group.readInto(QStringLiteral("cgLoyaltyGroup"), profile->LoyaltyGroup);
    // These calls come last because they read the fields set above: the three loaders select by
    // both group ids, and the two generators write out the logon and clean-up fields.
    profile->FromDatabase();
    profile->appFromDatabase();
    profile->urlsFromDatabase();
    profile->GenerateWindowsSettings();
    profile->GenerateCleanUpSettings();
    return profile;
}

const MemberTable<OVLogonProfiles>& OVLogonProfiles::members()
{
    static const MemberTable<OVLogonProfiles> table = [] {
        using T = OVLogonProfiles;
        MemberTable<T> t(QStringLiteral("OVLogonProfiles"));
        publicVariable(t, QStringLiteral("DefCustomerGroup"), &T::DefCustomerGroup);
        // Removing an unknown key by name is set to be ignored.
        addCollectionMembers(t, UnknownKeyOnRemove::Ignored);
        t.method(QStringLiteral("PopulateFromDatabase"), &T::PopulateFromDatabase);
        return t;
    }();
    return table;
}

} // namespace ov
