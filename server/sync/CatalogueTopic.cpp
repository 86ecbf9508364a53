#include "server/sync/CatalogueTopic.h"

#include <array>

namespace ov {

namespace {

using enum CatalogueConversion;

constexpr CatalogueField PriceListFields[] = {
    {"ID", "plId", Text},
    {"Terms", "plTerms", Integer},
    {"Default", "plDefault", Flag},
    {"TimeInterval", "plTimeInterval", Integer},
    {"Rate", "plRate", Real},
    {"IntervalType", "plIntervalType", Integer},
    {"StartType", "plIntervalStartType", Integer},
    {"StartOfDay", "plStartOfDay", Date},
    {"StartOfMonth", "plStartOfMonth", Integer},
    {"LoyaltyPoints", "plLoyaltyPoints", Real},
    {"LoyaltyRate", "plLoyaltyRate", Real},
};

constexpr CatalogueField PriceBandFields[] = {
    {"PriceID", "pldPriceID", Text},
    {"From", "pldFrom", Integer},
    {"To", "pldTo", Integer},
    {"pldTimeInterval", "pldTimeInterval", Integer},
    {"Amount", "pldAmount", Real},
    {"PointsAmount", "pldPointsAmount", Real},
    {"Points", "pldPoints", Real},
};

constexpr CatalogueSection PriceListDetails[] = {
    {"PLDetails", "PriceListDetails", "pldPriceID", PriceBandFields},
};

constexpr CatalogueField SecurityProfileFields[] = {
    {"ID", "spID", Text},
    {"Description", "spDescription", Text},
    {"Default", "spDefault", Flag},
};

constexpr CatalogueField PolicyFields[] = {
    {"ProfileID", "spdProfile", Text},
    {"PolicyKey", "spdPolicyKey", Text},
    {"Value", "spdValue", Text},
    {"Group", "spdGroup", Text},
    {"Directory", "spdDirectory", Text},
};

constexpr CatalogueSection SecurityProfileDetails[] = {
    {"SPDetails", "SecurityProfileDetails", "spdProfile", PolicyFields},
};

constexpr CatalogueField CustomerGroupFields[] = {
    {"ID", "cgID", Text},
    {"Description", "cgDescription", Text},
    {"Enabled", "cgActive", Flag},
    {"Credit", "cgCredit", Real},
    {"Default", "cgDefault", Flag},
    {"CanChangePassword", "cgCanChangePassword", Flag},
    {"OpenBills", "cgOpenBills", Short},
    {"IDPattern", "cgIDPattern", Text},
    {"PasswordPattern", "cgPasswordPattern", Text},
    {"ExpirationDays", "cgExpirationDays", Integer},
    {"WinUser", "cgWindowsUserID", Text},
    {"WinPassword", "cgWindowsUserPassword", Text},
    {"DomainName", "cgDomainName", Text},
    {"CloseApps", "cgCloseAllApp", Short},
    {"DelMyDocs", "cgDelMyDocs", Short},
    {"DelIETemp", "cgDelIETemp", Short},
    {"DelIEHistory", "cgDelIEHistory", Short},
    {"StoreStats", "cgStoreURLStatistics", Flag},
    {"LoyaltyMemeber", "cgLoyaltyMember", Flag},
    {"PointsExpDays", "cgPointsExpDays", Integer},
    {"StartupPoints", "cgStartupPoints", Real},
    {"LoyaltyGroup", "cgLoyaltyGroup", Flag},
    {"LoyaltyPrice", "cgLPinPoints", Real},
};

constexpr CatalogueField GroupSettingFields[] = {
    {"CustomerGroup", "cgwgCustomerGroup", Text},
    {"WorkstationGroup", "cgwgWorkstationGroup", Text},
    {"Price", "cgwgPrice", Text},
    {"StartUp", "cgwgStartup", Real},
    {"RoundTo", "cgwgRoundTo", Real},
    {"SecurityProfile", "cgwgSecurityProfile", Text},
    {"cEnabled", "cgwgEnabled", Flag},
};

constexpr CatalogueField HappyHourFields[] = {
    {"hhCustomerGroup", "cgwghhCustomerGroup", Text},
    {"hhWorkstationGroup", "cgwghhWorkstationGroup", Text},
    {"hhWeekday", "cgwghhWeekday", Integer},
    {"hhFrom", "cgwghhFrom", Integer},
    {"hhTo", "cgwghhTo", Integer},
    {"hhPrice", "cgwghhPrice", Text},
};

constexpr CatalogueField DisallowedAppFields[] = {
    {"daCustomerGroup", "cgwgdaCustomerGroup", Text},
    {"daWorkstationGroup", "cgwgdaWorkstationGroup", Text},
    {"Application", "cgwgdaApplication", Text},
};

constexpr CatalogueField DisallowedUrlFields[] = {
    {"duCustomerGroup", "cgwgduCustomerGroup", Text},
    {"duWorkstationGroup", "cgwgduWorkstationGroup", Text},
    {"Url", "cgwgduURL", Text},
};

constexpr CatalogueSection CustomerGroupDetails[] = {
    {"CGDetail", "cgwg", "cgwgCustomerGroup", GroupSettingFields},
    {"HappyHour", "cgwgHappyHours", "cgwghhCustomerGroup", HappyHourFields},
    {"DisallowedApp", "cgwgDisallowedApplications", "cgwgdaCustomerGroup", DisallowedAppFields},
    {"DisallowedUrl", "cgwgDisallowedUrls", "cgwgduCustomerGroup", DisallowedUrlFields},
};

constexpr CatalogueField AdProfileFields[] = {
    {"ID", "apID", Text},
    {"Description", "apDescription", Text},
    {"Default", "apDefault", Flag},
    {"StartAfter", "apStartAfter", Integer},
};

constexpr CatalogueField AdEntryFields[] = {
    {"Profile", "apdProfile", Text},
    {"URL", "apdURL", Text},
    {"Duration", "apdDuration", Integer},
};

constexpr CatalogueSection AdProfileDetails[] = {
    {"APDetails", "AdvertisementProfileDetails", "apdProfile", AdEntryFields},
};

constexpr CatalogueField LanguageFields[] = {
    {"ID", "lID", Text},
    {"Default", "lIsActive", Flag},
    {"Font", "lFont", Text},
    {"Charset", "lCharset", Text},
    {"WebCharset", "lWebCharset", Text},
};

constexpr CatalogueField MessageFields[] = {
    {"LngID", "lmLngId", Text},
    {"MsgID", "lmMsgId", Integer},
    {"mEnglish", "lmMsgEnglish", Text},
    {"Message", "lmMessage", Text},
};

constexpr CatalogueSection LanguageDetails[] = {
    {"lngMessage", "LngMessages", "lmLngId", MessageFields},
};

constexpr CatalogueField WorkstationGroupFields[] = {
    {"ID", "wgID", Text},
    {"Description", "wgDescription", Text},
    {"SecurityProfile", "wgSecurityProfile", Text},
    {"Default", "wgDefault", Flag},
    {"AdProfile", "wgAdProfile", Text},
    {"Secure", "wgSecure", Flag},
    {"SecurityPassword", "wgSecurityPassword", Text},
    {"DefaultLanguage", "wgDefaultLanguage", Text},
    {"MultiLanguage", "wgEnableMultiLanguage", Flag},
};

constexpr CatalogueField ServiceFields[] = {
    {"ID", "sID", Text},
    {"Type", "sType", Short},
    {"Description", "sDescription", Text},
    {"Price", "sDefaultPrice", Real},
    {"PriceList", "sDefaultPriceList", Text},
    {"Tax", "sTax", Real},
    {"Unit", "sUnit", Text},
    {"Device", "sDevice", Text},
    {"Points", "sPoints", Real},
    {"isAward", "sUseAsLoyaltyAward", Flag},
    {"LPinUnits", "sLPinUnits", Real},
    {"LPinPoints", "sLPinPoints", Real},
};

const std::array<CatalogueTopic, CatalogueKinds> Topics = {{
    {"pricelistsync", "PriceLists", {"PriceList", "PriceLists", nullptr, PriceListFields}, PriceListDetails},
    {"securityprofilesync", "SecurityProfiles", {"SecurityProfile", "SecurityProfiles", nullptr, SecurityProfileFields},
     SecurityProfileDetails},
    {"customergroupsync", "CustomerGroups", {"Group", "CustomerGroups", nullptr, CustomerGroupFields},
     CustomerGroupDetails, true},
    {"adprofilesync", "AdProfiles", {"ADProfile", "AdvertisementProfiles", nullptr, AdProfileFields}, AdProfileDetails},
    {"languagesync", "Languages", {"Lng", "Lng", nullptr, LanguageFields}, LanguageDetails},
    {"wsgroupsync", "WorkstationGroups", {"Group", "WorkstationGroups", nullptr, WorkstationGroupFields}, {}},
    {"servicesync", "Services", {"Service", "Services", nullptr, ServiceFields}, {}},
}};

} // namespace

const CatalogueTopic& catalogueTopic(CatalogueKind kind)
{
    return Topics[static_cast<std::size_t>(kind)];
}

} // namespace ov
