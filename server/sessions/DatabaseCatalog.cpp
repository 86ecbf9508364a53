#include "server/sessions/DatabaseCatalog.h"

#include "server/sessions/RecordsetRows.h"

namespace ov {

CatalogRead DatabaseCatalog::PriceLists()
{
    return catalogRowsOf(db_->PriceLists());
}

CatalogRead DatabaseCatalog::PriceListDetails(const QString& pPriceList)
{
    return catalogRowsOf(db_->PriceListDetails(pPriceList));
}

CatalogRead DatabaseCatalog::SecurityProfiles()
{
    return catalogRowsOf(db_->SecurityProfiles());
}

CatalogRead DatabaseCatalog::SecurityProfileDetails(const QString& pSecurityProfile)
{
    return catalogRowsOf(db_->SecurityProfileDetails(pSecurityProfile));
}

CatalogRead DatabaseCatalog::AdvertisementProfiles()
{
    return catalogRowsOf(db_->AdvertisementProfiles());
}

CatalogRead DatabaseCatalog::AdvertisementProfile(const QString& pAdProfile)
{
    return catalogRowsOf(db_->AdvertisementProfile(pAdProfile));
}

CatalogRead DatabaseCatalog::CustomerGroups()
{
    return catalogRowsOf(db_->CustomerGroups());
}

CatalogRead DatabaseCatalog::CustomerGroupWorkstationGroups(const QString& pCustomerGroup)
{
    return catalogRowsOf(db_->CustomerGroupWorkstationGroups(pCustomerGroup));
}

// The store hands this one back late-bound, as a recordset inside a Variant.
CatalogRead DatabaseCatalog::cgwgHappyHours(const QString& pCustomerGroup, const QString& pWorkstationGroup)
{
    const Variant result = db_->cgwgHappyHours(pCustomerGroup, pWorkstationGroup);
    return result.isObject() ? catalogRowsOf(std::dynamic_pointer_cast<Recordset>(result.asObject())) : std::nullopt;
}

CatalogRead DatabaseCatalog::cgwgDisallowedApplications(const QString& CustomerGroup, const QString& WorkstationGroup)
{
    return catalogRowsOf(db_->cgwgDisallowedApplications(CustomerGroup, WorkstationGroup));
}

CatalogRead DatabaseCatalog::cgwgDisallowedUrls(const QString& CustomerGroup, const QString& WorkstationGroup)
{
    return catalogRowsOf(db_->cgwgDisallowedUrls(CustomerGroup, WorkstationGroup));
}

CatalogRead DatabaseCatalog::Applications()
{
    return catalogRowsOf(db_->Applications());
}

void DatabaseCatalog::AddApplication(const QString& pID, const QString& pdescription)
{
    db_->AddApplication(pID, pdescription);
}

CatalogRead DatabaseCatalog::customer(const QString& pID)
{
    return catalogRowsOf(db_->customer(pID));
}

CatalogRead DatabaseCatalog::LastCustomerLogon(const QString& cID)
{
    return catalogRowsOf(db_->LastCustomerLogon(cID));
}

CatalogRead DatabaseCatalog::CustomerGroup(const QString& cgId)
{
    return catalogRowsOf(db_->CustomerGroup(cgId));
}

void DatabaseCatalog::ActivateAccount(const QString& pID, AutomationDate pActivationDate)
{
    db_->ActivateAccount(pID, pActivationDate);
}

void DatabaseCatalog::ActivateLoyaltyProgram(const QString& pID, AutomationDate pActivationDate)
{
    db_->ActivateLoyaltyProgram(pID, pActivationDate);
}

} // namespace ov
