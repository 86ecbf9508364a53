// Readers over the catalogues: customer groups and their settings per
// workstation group, workstations, price lists, security and advertisement
// profiles, applications, services and printers; and the two statements
// through which a catalogue download replaces rows.
//
// The loaders walk their rows in store order (the tariff bands, the policy
// settings and the advertisement list keep it; where two rows compete the first
// or last one met wins), so every reader that a loader walks asks for the rows
// in the order they were stored.
#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {
Parameter text(const QString& name, const QString& value)
{
    return {name, ParameterType::Text, value};
}
} // namespace

// --- Customer groups and their settings per workstation group ---

RecordsetPtr OVdb::CustomerGroups()
{
    return runReader(u"SELECT * FROM CustomerGroups ORDER BY rowid"_s);
}

RecordsetPtr OVdb::CustomerGroup(const QString& cgId)
{
    return runReader(u"SELECT * FROM CustomerGroups WHERE cgID = :pcgID"_s, {text(u"pcgID"_s, cgId)});
}

RecordsetPtr OVdb::cgwg()
{
    return runReader(u"SELECT * FROM cgwg"_s);
}

RecordsetPtr OVdb::cgDisallowedApplications()
{
    return runReader(u"SELECT * FROM cgwgDisallowedApplications"_s);
}

RecordsetPtr OVdb::cgDisallowedUrls()
{
    return runReader(u"SELECT * FROM cgwgDisallowedUrls"_s);
}

RecordsetPtr OVdb::cgHappyHours()
{
    return runReader(u"SELECT * FROM cgwgHappyHours"_s);
}

RecordsetPtr OVdb::cgwgDisallowedApplications(const QString& CustomerGroup, const QString& WorkstationGroup)
{
    return runReader(u"SELECT * FROM cgwgDisallowedApplications WHERE cgwgdaCustomerGroup = :CustomerGroup"
                     " AND cgwgdaWorkstationGroup = :WorkstationGroup ORDER BY rowid"_s,
                     {text(u"CustomerGroup"_s, CustomerGroup), text(u"WorkstationGroup"_s, WorkstationGroup)});
}

RecordsetPtr OVdb::cgwgDisallowedUrls(const QString& CustomerGroup, const QString& WorkstationGroup)
{
    return runReader(u"SELECT * FROM cgwgDisallowedUrls WHERE cgwgduCustomerGroup = :CustomerGroup"
                     " AND cgwgduWorkstationGroup = :WorkstationGroup ORDER BY rowid"_s,
                     {text(u"CustomerGroup"_s, CustomerGroup), text(u"WorkstationGroup"_s, WorkstationGroup)});
}

RecordsetPtr OVdb::CustomerGroupWorkstationGroups(const QString& pCustomerGroup)
{
    return runReader(u"SELECT * FROM cgwg WHERE cgwgCustomerGroup = :pCustomerGroup ORDER BY rowid"_s,
                     {text(u"pCustomerGroup"_s, pCustomerGroup)});
}

Variant OVdb::AllCustomerWorkstationGroups()
{
    return Variant(DispatchPtr(runReader(u"SELECT * FROM cgwg"_s)));
}

RecordsetPtr OVdb::CustomerGroupWorkstationGroup(const QString& pCustomerGroup, const QString& pWorkstationGroup)
{
    return runReader(u"SELECT * FROM cgwg WHERE cgwgWorkstationGroup = :pWorkstationGroup"
                     " AND cgwgCustomerGroup = :pCustomerGroup"_s,
                     {text(u"pCustomerGroup"_s, pCustomerGroup), text(u"pWorkstationGroup"_s, pWorkstationGroup)});
}

// Later rows for the same hour replace earlier ones in the loader's week.
Variant OVdb::cgwgHappyHours(const QString& pCustomerGroup, const QString& pWorkstationGroup)
{
    return Variant(DispatchPtr(
        runReader(u"SELECT * FROM cgwgHappyHours WHERE cgwghhCustomerGroup = :pCustomerGroup"
                  " AND cgwghhWorkstationGroup = :pWorkstationGroup ORDER BY rowid"_s,
                  {text(u"pCustomerGroup"_s, pCustomerGroup), text(u"pWorkstationGroup"_s, pWorkstationGroup)})));
}

// --- Applications ---

RecordsetPtr OVdb::Applications()
{
    return runReader(u"SELECT * FROM Applications ORDER BY rowid"_s);
}

// A second report of a known program is refused by the key and changes nothing.
void OVdb::AddApplication(const QString& pID, const QString& pdescription)
{
    // The pages' form: a writer reports nothing (a program not added is reported again next time).
    (void)runWriter(u"INSERT INTO Applications (aID, aDescription, aIgnoreClose) VALUES (:pId, :pDescription, 0)"_s,
                    {text(u"pId"_s, pID), text(u"pDescription"_s, pdescription)});
}

// Run directly on the connection: the pages get a read-only list.
RecordsetPtr OVdb::CleanUpList()
{
    if (!cnn)
        return Recordset::create(); // not open: reads as empty
    return cnn->execute(u"SELECT aID FROM Applications WHERE aIgnoreClose = 0 ORDER BY rowid"_s);
}

// --- Workstation groups and workstations ---

RecordsetPtr OVdb::WorkstationGroup(const QString& pID)
{
    return runReader(u"SELECT * FROM WorkstationGroups WHERE wgID = :pID"_s, {text(u"pID"_s, pID)});
}

RecordsetPtr OVdb::WorkstationGroups()
{
    return runReader(u"SELECT * FROM WorkstationGroups"_s);
}

// A new workstation joins the first group marked default.
RecordsetPtr OVdb::DefaultWorkstationGroup()
{
    return runReader(u"SELECT * FROM WorkstationGroups WHERE wgDefault = -1 ORDER BY rowid"_s);
}

RecordsetPtr OVdb::Workstations()
{
    return runReader(u"SELECT * FROM Workstations ORDER BY rowid"_s);
}

RecordsetPtr OVdb::VirtualWorkstations()
{
    return runReader(u"SELECT * FROM Workstations WHERE wsVirtual = -1 ORDER BY rowid"_s);
}

RecordsetPtr OVdb::Workstation(const QString& pWSName)
{
    return runReader(u"SELECT * FROM Workstations WHERE wsName = :pWsName"_s, {text(u"pWsName"_s, pWSName)});
}

// --- Price lists ---

RecordsetPtr OVdb::PriceLists()
{
    return runReader(u"SELECT * FROM PriceLists ORDER BY rowid"_s);
}

RecordsetPtr OVdb::PriceList(const QString& pID)
{
    return runReader(u"SELECT * FROM PriceLists WHERE plId = :pID"_s, {text(u"pID"_s, pID)});
}

RecordsetPtr OVdb::PLDetails()
{
    return runReader(u"SELECT * FROM PriceListDetails"_s);
}

// Ties between bands go to the first band met.
RecordsetPtr OVdb::PriceListDetails(const QString& pPriceList)
{
    return runReader(u"SELECT * FROM PriceListDetails WHERE pldPriceID = :pPriceList ORDER BY rowid"_s,
                     {text(u"pPriceList"_s, pPriceList)});
}

// --- Security and advertisement profiles ---

RecordsetPtr OVdb::SecurityProfiles()
{
    return runReader(u"SELECT * FROM SecurityProfiles ORDER BY rowid"_s);
}

RecordsetPtr OVdb::SecurityProfile(const QString& pID)
{
    return runReader(u"SELECT * FROM SecurityProfiles WHERE spID = :pID"_s, {text(u"pID"_s, pID)});
}

RecordsetPtr OVdb::SPDetails()
{
    return runReader(u"SELECT * FROM SecurityProfileDetails"_s);
}

// Drive hiding is not a policy the client applies; a setting without a group
// is not of that group and stays in.
RecordsetPtr OVdb::SecurityProfileDetails(const QString& pSecurityProfile)
{
    return runReader(u"SELECT * FROM SecurityProfileDetails WHERE spdProfile = :pSecurityProfile"
                     " AND spdGroup IS NOT 'HideDrives' ORDER BY rowid"_s,
                     {text(u"pSecurityProfile"_s, pSecurityProfile)});
}

RecordsetPtr OVdb::AdvertisementProfiles()
{
    return runReader(u"SELECT * FROM AdvertisementProfiles ORDER BY rowid"_s);
}

RecordsetPtr OVdb::AdProfile(const QString& pID)
{
    return runReader(u"SELECT * FROM AdvertisementProfiles WHERE apID = :pID"_s, {text(u"pID"_s, pID)});
}

RecordsetPtr OVdb::AdvertisementProfileDetails()
{
    return runReader(u"SELECT * FROM AdvertisementProfileDetails"_s);
}

// The advertisements show in the order they were stored.
RecordsetPtr OVdb::AdvertisementProfile(const QString& pAdProfile)
{
    return runReader(u"SELECT * FROM AdvertisementProfileDetails WHERE apdProfile = :pAdProfile ORDER BY rowid"_s,
                     {text(u"pAdProfile"_s, pAdProfile)});
}

// --- Services and printers ---

RecordsetPtr OVdb::Service(const QString& pID)
{
    return runReader(u"SELECT * FROM Services WHERE sID = :pId"_s, {text(u"pId"_s, pID)});
}

RecordsetPtr OVdb::Services()
{
    return runReader(u"SELECT * FROM Services"_s);
}

// A printer's printing service is the first of its services by id.
RecordsetPtr OVdb::ServicePrinting(const QString& pDevice)
{
    return runReader(u"SELECT * FROM Services WHERE sType = 2 AND sDevice = :pDevice ORDER BY sID"_s,
                     {text(u"pDevice"_s, pDevice)});
}

RecordsetPtr OVdb::Printers()
{
    return runReader(u"SELECT * FROM Printers"_s);
}

// Table and column come from the caller's own description of the catalogue,
// never from what the central server sent.
Expected<int> OVdb::deleteCatalogueRows(Column table, Column keyColumn, const QString& key)
{
    return runWriter(u"DELETE FROM %1 WHERE %2 = :pID"_s.arg(table, keyColumn), {{u"pID"_s, ParameterType::Text, key}});
}

Expected<RecordsetPtr> OVdb::catalogueRowsToAdd(Column table)
{
    return rowsOf(runReader(u"SELECT * FROM %1 WHERE 0"_s.arg(table)));
}

void OVdb::addCatalogueMembers(MemberTable<OVdb>& table)
{
    table.method(u"CustomerGroups"_s, &OVdb::CustomerGroups);
    table.method(u"cgwg"_s, &OVdb::cgwg);
    table.method(u"cgDisallowedApplications"_s, &OVdb::cgDisallowedApplications);
    table.method(u"cgDisallowedUrls"_s, &OVdb::cgDisallowedUrls);
    table.method(u"cgHappyHours"_s, &OVdb::cgHappyHours);
    table.method(u"cgwgDisallowedApplications"_s, &OVdb::cgwgDisallowedApplications);
    table.method(u"cgwgDisallowedUrls"_s, &OVdb::cgwgDisallowedUrls);
    table.method(u"Applications"_s, &OVdb::Applications);
    table.method(u"WorkstationGroup"_s, &OVdb::WorkstationGroup);
    table.method(u"WorkstationGroups"_s, &OVdb::WorkstationGroups);
    table.method(u"AddApplication"_s, &OVdb::AddApplication);
    table.method(u"CleanUpList"_s, &OVdb::CleanUpList);
    table.method(u"Workstations"_s, &OVdb::Workstations);
    table.method(u"VirtualWorkstations"_s, &OVdb::VirtualWorkstations);
    table.method(u"PriceLists"_s, &OVdb::PriceLists);
    table.method(u"PriceList"_s, &OVdb::PriceList);
    table.method(u"PLDetails"_s, &OVdb::PLDetails);
    table.method(u"PriceListDetails"_s, &OVdb::PriceListDetails);
    table.method(u"CustomerGroupWorkstationGroups"_s, &OVdb::CustomerGroupWorkstationGroups);
    table.method(u"AllCustomerWorkstationGroups"_s, &OVdb::AllCustomerWorkstationGroups);
    table.method(u"CustomerGroupWorkstationGroup"_s, &OVdb::CustomerGroupWorkstationGroup);
    table.method(u"cgwgHappyHours"_s, &OVdb::cgwgHappyHours);
    table.method(u"Workstation"_s, &OVdb::Workstation);
    table.method(u"DefaultWorkstationGroup"_s, &OVdb::DefaultWorkstationGroup);
    table.method(u"SecurityProfiles"_s, &OVdb::SecurityProfiles);
    table.method(u"SecurityProfile"_s, &OVdb::SecurityProfile);
    table.method(u"SPDetails"_s, &OVdb::SPDetails);
    table.method(u"SecurityProfileDetails"_s, &OVdb::SecurityProfileDetails);
    table.method(u"AdvertisementProfiles"_s, &OVdb::AdvertisementProfiles);
    table.method(u"AdProfile"_s, &OVdb::AdProfile);
    table.method(u"AdvertisementProfileDetails"_s, &OVdb::AdvertisementProfileDetails);
    table.method(u"AdvertisementProfile"_s, &OVdb::AdvertisementProfile);
    table.method(u"CustomerGroup"_s, &OVdb::CustomerGroup);
    table.method(u"Service"_s, &OVdb::Service);
    table.method(u"Services"_s, &OVdb::Services);
    table.method(u"ServicePrinting"_s, &OVdb::ServicePrinting);
    table.method(u"Printers"_s, &OVdb::Printers);
}

} // namespace ov
