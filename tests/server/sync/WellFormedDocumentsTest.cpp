// Every XML document the server writes stays well-formed whatever text its
// store or its peers gave it: the answers to the central server's pulls, the
// site's own requests, the suite bills, the consoles' status documents and the
// clients' profile documents, each fed every hostile text in turn.
#include "tests/server/sync/ExchangeFixture.h"

#include "server/services/ConsoleReports.h"
#include "server/sessions/OVLogonProfile.h"
#include "server/sessions/OVSecurityProfile.h"
#include "server/sync/OVMultiSite.h"
#include "server/sync/SuiteBilling.h"
#include "tests/support/HostileTexts.h"
#include "tests/support/WellFormedXml.h"

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// One row of each table the pulled documents read, its text columns to be overwritten.
const QString Rows = uR"(
    INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cSynchID) VALUES ('c1', 'pw', -1, 0, 'Std', 1);
    INSERT INTO Billing (bID, bCustomer, bTime, bAmount, bOpen, bIsBill, bSynchID) VALUES (1, 'c1', '2024-03-01 12:00:00', 20000, 0, -1, 1);
    INSERT INTO BillingDetails (bdBill, bdServiceType, bdAmount, bdSynchID) VALUES (1, 2, 20000, 1);
    INSERT INTO CustomerAccountUpdates (cauCustomer, cauSynchID, cauAmountBilled) VALUES ('c1', 1, 20000);
    INSERT INTO QLTBilling (ID, qltOVBill, qltTime) VALUES (1, 1, '2024-03-01 12:00:00');
)"_s;

// The stored text columns, each set to the value under test.
const QString Overwrite = uR"(
    UPDATE Customers SET cPassword = :v, cFirstName = :v, cLastName = :v, cAddress = :v, cTelephone = :v, cFax = :v,
        cNote = :v, cCity = :v, cZipCode = :v, CGroup = :v, cPrepaidCard = :v, cSite = :v;
    UPDATE Billing SET bCustomer = :v, bCustomerGroup = :v, bWsName = :v, bSite = :v, bEmployee = :v;
    UPDATE BillingDetails SET bdWsName = :v, bdServiceID = :v, bdServiceDescription = :v, bdServiceUnit = :v,
        bdServiceRate = :v, bdSite = :v;
    UPDATE CustomerAccountUpdates SET cauCustomer = :v, cauSite = :v;
    UPDATE QLTBilling SET qltCustomer = :v, qltCustomerGroup = :v, qltSuite = :v, qltWsName = :v, qltServiceID = :v,
        qltServiceDescription = :v, qltServiceUnit = :v;
)"_s;

struct DocumentsFixture : ExchangeFixture {
    DocumentsFixture() { EXPECT_TRUE(db->cnn->executeScript(Rows)); }

    void store(const QString& value)
    {
        for (const QString& statement : Overwrite.split(u';', Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            const auto command = Command::create(db->cnn, statement);
            command->setParameter(u"v"_s, ParameterType::Text, Variant(value));
            ASSERT_TRUE(command->execute()) << statement.toStdString();
        }
        context.options.gLocalSiteID = value;
        hub->SetServerSettigns(value, u"8001"_s, folder.path());
    }

    // The body the site posted last on a catalogue request.
    QString catalogueRequest()
    {
        const int before = central.requestsFor(u"/pricelistsync/"_s).size();
        exchange().multiSite()->request(CatalogueKind::PriceLists);
        if (!central.waitForRequests(u"/pricelistsync/"_s, before + 1))
            return {};
        return central.requestsFor(u"/pricelistsync/"_s).last().text();
    }

    // Each document the server writes from the stored value, by name.
    std::vector<std::pair<const char*, QString>> documents(const QString& value)
    {
        SiteDataExport& pulled = exchange().dataExport();
        std::vector<std::pair<const char*, QString>> written = {
            {"bills answer", pulled.GetLocalBillingData(0)},
            {"account updates answer", pulled.GetLocalCABalanceChanges(0)},
            {"customers answer", pulled.GetLocalCustomerAccounts(0)},
            {"reopened-bill notice", exchange().notices().DeleteBillRequestXML(1)},
            {"catalogue request", catalogueRequest()},
            {"suite bill", hub->suiteBilling()->RetrieveQLTBillAsXML(1)},
            {"update time", ConsoleReports::UpdateTimeXML(value, 1, value, Currency::fromWhole(1), 1, 0, 0)},
            {"workstations status", hub->GenerateWSStatusXML(-1, QString())},
            {"workstation status", hub->WorkstationStatusXML(u"PC1"_s)},
        };
        auto source = std::make_shared<FakeCatalog>();
        source->tables["SecurityProfileDetails"] = {
            CatalogRow{{"spdProfile", "P"}, {"spdDirectory", value}, {"spdPolicyKey", value}, {"spdValue", "1"}}};
        source->tables["cgwgDisallowedApplications"] = {CatalogRow{
            {"cgwgdaCustomerGroup", "G"}, {"cgwgdaWorkstationGroup", "W"}, {"cgwgdaApplication", value}}};
        source->tables["cgwgDisallowedUrls"] = {
            CatalogRow{{"cgwgduCustomerGroup", "G"}, {"cgwgduWorkstationGroup", "W"}, {"cgwgduURL", value}}};
        OVSecurityProfile security(source);
        security.Name = u"P"_s;
        security.FromDatabase();
        OVLogonProfile logon(source, priceLists, clock);
        logon.CustomerGroup = u"G"_s;
        logon.WorkstationGroup = u"W"_s;
        logon.appFromDatabase();
        logon.urlsFromDatabase();
        written.insert(written.end(), {{"security profile", security.PolicyCommand},
                                       {"disallowed applications", logon.xmlDisallowedApplications},
                                       {"disallowed URLs", logon.xmlUrls}});
        return written;
    }
};

TEST(WellFormedDocuments, EveryDocumentStaysWellFormedWhateverTextItIsGiven)
{
    DocumentsFixture f;
    f.station(u"PC1"_s);
    for (const QString& value : hostileTexts()) {
        const std::string shown = value.toUtf8().toHex(' ').toStdString();
        f.store(value);
        f.hub->Item(u"PC1"_s)->ActiveApp = value;
        for (const auto& [name, document] : f.documents(value)) {
            EXPECT_FALSE(document.isEmpty()) << name << ": " << shown;
            EXPECT_TRUE(wellFormedXml(document)) << name << ": " << shown;
        }
    }
}

} // namespace
} // namespace ov::test
