#pragma once

#include "server/datastore/Command.h"
#include "server/datastore/OVdb.h"
#include "server/services/KeptJournal.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/ConnectionHold.h"
#include "server/sessions/CustomerLogon.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/sync/SynchCounters.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeCatalog.h"
#include "tests/support/HubFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VariantPrinting.h"

#include <gtest/gtest.h>

#include <optional>

namespace ov::test {

// The customers the account check reads, straight from the real database.
class DatabaseCustomers : public CustomerSource {
public:
    DatabaseCustomers(BillStore& store, FakeCatalog& catalog) : store_(store), catalog_(catalog) {}
    CatalogRead customer(const QString& id) override
    {
        const RecordsetPtr rs = store_.customerRow(id);
        CatalogRows rows;
        for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
            CatalogRow row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row.set(rs->fieldName(i), rs->value(i));
            rows.push_back(row);
        }
        return rows;
    }
    CatalogRead LastCustomerLogon(const QString&) override
    {
        return CatalogRows{CatalogRow{{"LastLogonTime", Variant::null()}}};
    }
    CatalogRead CustomerGroup(const QString& id) override { return catalog_.CustomerGroup(id); }
    void ActivateAccount(const QString&, AutomationDate) override {}
    void ActivateLoyaltyProgram(const QString&, AutomationDate) override {}

private:
    BillStore& store_;
    FakeCatalog& catalog_;
};

// A hub whose bills live in a real SQLite file: 1.20 an hour, rounding step
// 0.50, start-up fee 1.00, group "Std" allowed on workstation group "Games"
// and refused on "Office".
struct BillingFixture : HubFixture {
    TempFolder folder;
    OVdbPtr db;
    std::unique_ptr<BillStore> bills;
    QStringList counterReports;
    std::unique_ptr<SynchCounters> counters;
    std::shared_ptr<FakeCatalog> catalog = std::make_shared<FakeCatalog>();
    std::shared_ptr<OVPriceLists> priceLists;
    std::shared_ptr<OVLogonProfiles> profiles;
    std::optional<BillingServices> billing;
    std::shared_ptr<CustomerLogon> logon;
    // The store as the server holds it while writes are kept from it.
    std::optional<ConnectionHold> storeHold;

    explicit BillingFixture(std::int16_t placeOpenBill = 0) : HubFixture(HubMadeLater{})
    {
        db = OVdb::openDatabase(folder.file("ov2004.mdb")).value_or(nullptr);
        bills = std::make_unique<BillStore>(db);
        counters = std::make_unique<SynchCounters>(*bills, [this](const QString& e) { counterReports << e; });
        counters->LoadLocalSynchID();
        catalog->tables["PriceLists"] = {CatalogRow{{"plId", "Hourly"}, {"plTerms", std::int32_t{1}},
                                                    {"plDefault", true}, {"plRate", Variant(1.2)}}};
        catalog->tables["CustomerGroups"] = {
            CatalogRow{{"cgId", "Std"}, {"cgDefault", true}, {"cgOpenBills", placeOpenBill}}};
        catalog->tables["cgwg"] = {
            CatalogRow{{"cgwgCustomerGroup", "Std"}, {"cgwgWorkstationGroup", "Games"}, {"cgwgEnabled", true},
                       {"cgwgPrice", "Hourly"}, {"cgwgStartup", Variant(1.0)}, {"cgwgRoundTo", Variant(0.5)}},
            CatalogRow{{"cgwgCustomerGroup", "Std"}, {"cgwgWorkstationGroup", "Office"}, {"cgwgEnabled", false}}};
        priceLists = std::make_shared<OVPriceLists>(catalog, clock);
        priceLists->Populate();
        profiles = std::make_shared<OVLogonProfiles>(catalog, priceLists, std::make_shared<OVSecurityProfiles>(catalog),
                                                     clock);
        profiles->PopulateFromDatabase();
        billing.emplace(*bills, *counters);
        billing->priceLists = priceLists;
        billing->logonProfiles = profiles;
        billing->customers = std::make_shared<DatabaseCustomers>(*bills, *catalog);
        useQtApplication(); // the hub's exchange with the central server talks through Qt's network access
        makeHub(&*billing);
        logon = std::make_shared<CustomerLogon>(context, *billing, hub->orders());
        context.sessions = logon.get();
        context.writeRound = bills.get();
        hub->loggedCustomers = logon->loggedCustomers();
        db->cnn->setBusyTimeout(Connection::LoopBusyTimeoutMs);
        storeHold.emplace(*db->cnn);
        context.storeHold = &*storeHold;
    }

    // The journal beside the database, where the money writes the store
    // cannot take are kept from now on; its path.
    QString keepWritesInJournal()
    {
        const QString journal = KeptJournal::pathFor(folder.file("ov2004.mdb"));
        context.keptWrites.setJournal(journal);
        return journal;
    }

    // Another program's connection to the database, holding its write lock
    // until it ends its transaction.
    ConnectionPtr holdWriteLock()
    {
        ConnectionPtr other = Connection::create();
        EXPECT_TRUE(other->open(folder.file("ov2004.mdb")));
        EXPECT_TRUE(other->executeScript(QStringLiteral("BEGIN IMMEDIATE")));
        return other;
    }

    void addCustomer(const QString& id, double credit = 0, const QString& extraColumns = {},
                     const QString& extraValues = {})
    {
        ASSERT_TRUE(db->cnn->executeScript(
            QStringLiteral("INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, "
                           "cTotalPayment%1) VALUES ('%2', 'pw', -1, %3, 'Std', 0, 0%4)")
                .arg(extraColumns, id, QString::number(qint64(credit * 10000)), extraValues)));
    }

    // Group Std on Games pays price list Regular (`regular` an hour, earning
    // `regularPoints` an hour), and Happy instead in the hour that starts at
    // `hour` on `weekday` (Sunday = 1); no rounding and no start-up fee.
    void happyHour(std::int16_t weekday, std::int16_t hour, double regular, double happy, double regularPoints = 0,
                   double happyPoints = 0)
    {
        catalog->tables["PriceLists"] = {
            CatalogRow{{"plId", "Regular"}, {"plTerms", std::int32_t{1}}, {"plDefault", true}, {"plRate", Variant(regular)},
                       {"plLoyaltyPoints", Variant(regularPoints)}},
            CatalogRow{{"plId", "Happy"}, {"plTerms", std::int32_t{1}}, {"plDefault", false}, {"plRate", Variant(happy)},
                       {"plLoyaltyPoints", Variant(happyPoints)}}};
        catalog->tables["cgwg"] = {CatalogRow{{"cgwgCustomerGroup", "Std"}, {"cgwgWorkstationGroup", "Games"},
                                              {"cgwgEnabled", true}, {"cgwgPrice", "Regular"},
                                              {"cgwgStartup", Variant(0.0)}, {"cgwgRoundTo", Variant(0.0)}}};
        catalog->tables["cgwgHappyHours"] = {
            CatalogRow{{"cgwghhCustomerGroup", "Std"}, {"cgwghhWorkstationGroup", "Games"}, {"cgwghhWeekday", weekday},
                       {"cgwghhFrom", hour}, {"cgwghhPrice", "Happy"}}};
        priceLists->Populate();
        profiles->PopulateFromDatabase();
    }

    // A connected workstation of the group.
    Client station(const QString& name, const QString& group = QStringLiteral("Games"))
    {
        Client client = hello(name);
        hub->Item(name)->WorkstationGroup = group;
        return client;
    }

    bool logOn(const QString& wsName, const QString& customer, double payment, Variant* code = nullptr,
               std::int32_t billId = OVBill::NewBillId, double credit = OVBill::OwnCredit)
    {
        QString user = customer, password = QStringLiteral("pw");
        Variant errorCode, errorText;
        const bool done = logon->LogonCustomer(*hub->Item(wsName), user, password, errorCode, errorText, billId,
                                               credit, payment, -2);
        if (code)
            *code = errorCode;
        return done;
    }

    std::shared_ptr<OVBill> billOf(const QString& wsName) { return hub->Item(wsName)->runningBill(); }

    // One-second rounds as the host's timer runs them, a minute's worth per count.
    void minutes(int count)
    {
        for (int i = 0; i < count * OVWorkstation::TicksPerMinute; ++i)
            oneRound();
    }

    // The same with the clock moving a second before each round, as on a
    // running server (minutes() leaves the clock where it is).
    void passMinutes(int count)
    {
        for (int i = 0; i < count * OVWorkstation::TicksPerMinute; ++i) {
            clock.advanceSeconds(1);
            oneRound();
        }
    }

    void oneRound()
    {
        StoreRoundScope round(*context.writeRound);
        for (const auto& ws : hub->snapshot())
            ws->ConnectTimer = OVWorkstation::secondsOfDay(clock.now()); // the clients keep talking
        hub->tickAll();
    }

    // The single value of a query.
    Variant scalar(const QString& sql)
    {
        const RecordsetPtr rs = db->cnn->execute(sql);
        return rs->isOpen() && !rs->eof() ? rs->value(0) : Variant();
    }
    Currency money(const QString& sql) { return toCurrency(scalar(sql)).value_or(Currency::fromWhole(-999)); }
    // A sum or other computed column: money where the store tells it is
    // (SUM(bAmount)), else the stored ten-thousandths (COALESCE(SUM(bAmount), 0)).
    Currency summed(const QString& sql)
    {
        const Variant value = scalar(sql);
        if (value.type() == Variant::Type::Currency)
            return value.asCurrency();
        return Currency::fromRaw(static_cast<std::int64_t>(toDouble(value).value_or(-9990000)));
    }
    long long count(const QString& sql) { return toLong(scalar(sql)).value_or(-1); }
};

} // namespace ov::test
