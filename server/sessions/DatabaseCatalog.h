/*
 * Declares one object that answers six narrow reader interfaces from a single database handle, so
 * code that needs, say, the price lists can depend on that interface alone. The handle is its only
 * data member, so no call leaves a result here for a later one. Reads return a CatalogRead, while
 * the calls that change the database return void.
 */
#pragma once

#include "server/datastore/OVdb.h"
#include "server/sessions/AdvertisementProfileSource.h"
#include "server/sessions/ApplicationSource.h"
#include "server/sessions/CustomerSource.h"
#include "server/sessions/LogonProfileSource.h"
#include "server/sessions/PriceListSource.h"
#include "server/sessions/SecurityProfileSource.h"

namespace ov {

// The catalogue readers over the server's database: each read runs the
// statement of the same name and hands back its rows, or nullopt when the
// statement failed.
class DatabaseCatalog : public PriceListSource,
                        public SecurityProfileSource,
                        public AdvertisementProfileSource,
                        public LogonProfileSource,
                        public ApplicationSource,
                        public CustomerSource {
public:
    // Takes the handle by value and moves it into place, so a caller that passes a temporary gives
    // it up without a copy.
    explicit DatabaseCatalog(OVdbPtr db) : db_(std::move(db)) {}

    CatalogRead PriceLists() override;
    CatalogRead PriceListDetails(const QString& pPriceList) override;

    CatalogRead SecurityProfiles() override;
    CatalogRead SecurityProfileDetails(const QString& pSecurityProfile) override;

    CatalogRead AdvertisementProfiles() override;
    CatalogRead AdvertisementProfile(const QString& pAdProfile) override;

    CatalogRead CustomerGroups() override;
    CatalogRead CustomerGroupWorkstationGroups(const QString& pCustomerGroup) override;
    // The customer group comes first and the workstation group second; both are strings, so a
    // swapped pair compiles without a warning.
    CatalogRead cgwgHappyHours(const QString& pCustomerGroup, const QString& pWorkstationGroup) override;
    CatalogRead cgwgDisallowedApplications(const QString& CustomerGroup, const QString& WorkstationGroup) override;
    CatalogRead cgwgDisallowedUrls(const QString& CustomerGroup, const QString& WorkstationGroup) override;

    CatalogRead Applications() override;
    // Returns void, so the signature gives a caller no way to see a failed insert.
    void AddApplication(const QString& pID, const QString& pdescription) override;

    CatalogRead customer(const QString& pID) override;
    CatalogRead LastCustomerLogon(const QString& cID) override;
    CatalogRead CustomerGroup(const QString& cgId) override;
    void ActivateAccount(const QString& pID, AutomationDate pActivationDate) override;
    void ActivateLoyaltyProgram(const QString& pID, AutomationDate pActivationDate) override;

private:
    OVdbPtr db_;
};

} // namespace ov
