/*
 * Runs account logons, session limits and the list of logged-on customers against an in-memory
 * store and a clock the tests move by hand. The fixture fills the group, permission and customer
 * tables and loads the logon profiles. A test then alters the stored account or the list before it
 * asks a customer object to judge the logon. The money and expiry tests skip that logon and set
 * the customer's fields directly, so they exercise the limit rules alone.
 */
#include "server/sessions/OVCustomer.h"

#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "tests/support/FakeCatalog.h"
#include "common/automation/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov {
namespace {

// Hands out the same list on each call, so a customer a test adds to `list` is seen by the next
// logon check as already running.
class FakeHub : public LoggedCustomersSource {
public:
    std::shared_ptr<OVCustomers> list = std::make_shared<OVCustomers>();
    std::shared_ptr<OVCustomers> loggedCustomers() const override { return list; }
};

// The amounts give 4 remaining (5 - 2 + 1). The 30 expiration days have no effect until a test
// also sets cActivated, since the account starts out not activated.
CatalogRow account(const QString& id, const Variant& password)
{
    return CatalogRow{{"cID", id}, {"cPassword", password}, {"cEnabled", true}, {"CGroup", "VIP"},
                      {"cCredit", Variant(1.0)}, {"cTotalAmount", Variant(2.0)}, {"cTotalPayment", Variant(5.0)},
                      {"cActivated", false}, {"cExpirationDays", std::int32_t{30}}};
}

struct Fixture {
    // Members are initialised in the order they are declared, so the clock and the store must stay
    // above the profiles that are built from them. The date is repeated in daysAgo(), and the two
    // must change together.
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    std::shared_ptr<test::FakeCatalog> store = std::make_shared<test::FakeCatalog>();
    std::shared_ptr<OVLogonProfiles> profiles =
        std::make_shared<OVLogonProfiles>(store, std::make_shared<OVPriceLists>(store),
                                          std::make_shared<OVSecurityProfiles>(store), *clock);
    std::shared_ptr<FakeHub> hub = std::make_shared<FakeHub>();

    Fixture()
    {
        // VIP is the default group, so an account whose group does not exist is judged as VIP.
        store->tables["CustomerGroups"] = {CatalogRow{{"cgId", "VIP"}, {"cgDefault", true}, {"cgStoreURLStatistics", true}},
                                           CatalogRow{{"cgId", "Kids"}}};
        // Games is open to VIP and Office is listed but not enabled, while Lounge has no row at
        // all; the check refuses both of the latter with the same code. The Kids row shows that an
        // existing group is judged by its own permission and does not fall back to VIP's.
        store->tables["cgwg"] = {
            CatalogRow{{"cgwgCustomerGroup", "VIP"}, {"cgwgWorkstationGroup", "Games"}, {"cgwgEnabled", true}},
            CatalogRow{{"cgwgCustomerGroup", "VIP"}, {"cgwgWorkstationGroup", "Office"}, {"cgwgEnabled", false}},
            CatalogRow{{"cgwgCustomerGroup", "Kids"}, {"cgwgWorkstationGroup", "Games"}, {"cgwgEnabled", false}},
        };
        store->tables["Customers"] = {account("ABC", "Secret")};
        // Must come after the tables are filled, because the profiles are built from these rows.
        profiles->PopulateFromDatabase();
    }

    // A reference into the table itself, so a change made through it is what the next logon reads.
    CatalogRow& stored() { return store->tables["Customers"].front(); }

    // Each call makes a new customer over the same store, profiles and hub, which lets a test put
    // one in the list as the running session and log on with another.
    std::shared_ptr<OVCustomer> customer() { return std::make_shared<OVCustomer>(store, profiles, hub, *clock); }
};

AutomationDate daysAgo(int days)
{
    return AutomationDate::fromDate(QDate(2024, 3, 20).addDays(-days));
}

// `arrange` changes a fresh fixture before the logon is tried. It is called for every case, so it
// must not be an empty std::function, which would throw; cases without a change pass `nothing`.
struct CheckCase {
    const char* what;
    std::function<void(Fixture&)> arrange;
    QString id;
    QString password;
    QString workstationGroup;
    std::int16_t expectedCode; // 0 for an accepted logon
};

// In the order in which the check decides: password, enabled, workstation
// group, expiry, and last whether the customer is already logged on.
TEST(OVCustomer, AccountCheckRefusesInItsOrder)
{
    const auto nothing = [](Fixture&) {};
    const CheckCase cases[] = {
        {"right id and password", nothing, "ABC", "Secret", "Games", 0},
        {"id in other letter case", nothing, "abc", "Secret", "Games", 0},
        {"password in other letter case", nothing, "ABC", "secret", "Games", LogonErrors::WrongPassword},
        {"unknown id", nothing, "XYZ", "Secret", "Games", LogonErrors::WrongPassword},
        {"stored password Null, empty typed", [](Fixture& f) { f.stored().set("cPassword", Variant::null()); }, "ABC", "", "Games",
         LogonErrors::WrongPassword},
        // The server's error, never a wrong password: the customer typed the right one.
        {"store cannot be read", [](Fixture& f) { f.store->failing << "Customers"; }, "ABC", "Secret", "Games",
         LogonErrors::Unexpected},
        {"disabled, wrong password", [](Fixture& f) { f.stored().set("cEnabled", false); }, "ABC", "wrong", "Games",
         LogonErrors::WrongPassword},
        {"disabled, right password", [](Fixture& f) { f.stored().set("cEnabled", false); }, "ABC", "Secret", "Games",
         LogonErrors::Disabled},
        {"no profile for the pair", nothing, "ABC", "Secret", "Lounge", LogonErrors::WorkstationNotAllowed},
        {"profile not enabled", nothing, "ABC", "Secret", "Office", LogonErrors::WorkstationNotAllowed},
        {"group that does not exist takes the default group", [](Fixture& f) { f.stored().set("CGroup", "Gone"); }, "ABC",
         "Secret", "Games", 0},
        {"existing group forbidden here", [](Fixture& f) { f.stored().set("CGroup", "Kids"); }, "ABC", "Secret", "Games",
         LogonErrors::WorkstationNotAllowed},
        {"activated 31 days ago with 30 days", [](Fixture& f) {
             // 18 February plus 30 days is 19 March, which is before the clock's 20 March.
             f.stored().set("cActivated", true);
             f.stored().set("cActivationDate", daysAgo(31));
         }, "ABC", "Secret", "Games", LogonErrors::Expired},
        {"activated 30 days ago with 30 days", [](Fixture& f) {
             // 19 February plus 30 days is 20 March, the clock's own day: the last day still
             // counts as usable.
             f.stored().set("cActivated", true);
             f.stored().set("cActivationDate", daysAgo(30));
         }, "ABC", "Secret", "Games", 0},
        {"never activated, stored expiry in the past", [](Fixture& f) { f.stored().set("cExpirationDate", daysAgo(400)); },
         "ABC", "Secret", "Games", 0},
        {"expired and forbidden here: expiry wins", [](Fixture& f) {
             // Office is forbidden to VIP as well, so both refusals apply; the expected code shows
             // that expiry is judged before the workstation group.
             f.stored().set("cActivated", true);
             f.stored().set("cActivationDate", daysAgo(31));
         }, "ABC", "Secret", "Office", LogonErrors::Expired},
        {"already logged on elsewhere", [](Fixture& f) {
             // The running session is keyed "abc" and the logon types "ABC", so the match has to
             // ignore letter case.
             auto running = f.customer();
             running->SessionID = "abc";
             f.hub->list->Add(running);
         }, "ABC", "Secret", "Games", LogonErrors::AlreadyLogged},
        {"already logged on but expired", [](Fixture& f) {
             auto running = f.customer();
             running->SessionID = "ABC";
             f.hub->list->Add(running);
             f.stored().set("cActivated", true);
             f.stored().set("cActivationDate", daysAgo(31));
         }, "ABC", "Secret", "Games", LogonErrors::Expired},
    };
    for (const CheckCase& c : cases) {
        Fixture f;
        c.arrange(f);
        auto customer = f.customer();
        std::int16_t code = 0;
        // A marker that shows an accepted logon leaves the caller's text alone.
        QString text = "untouched";
        const bool accepted = customer->InitCustomer(c.id, c.password, "PC1", c.workstationGroup, code, text);
        EXPECT_EQ(accepted, c.expectedCode == 0) << c.what;
        EXPECT_EQ(code, c.expectedCode) << c.what;
        if (c.expectedCode == 0) {
            EXPECT_EQ(text, "untouched") << c.what;
            EXPECT_EQ(customer->SessionID, c.id) << c.what << ": the id as typed";
            EXPECT_EQ(customer->CustomerID, c.id) << c.what;
        } else {
            EXPECT_EQ(text, LogonErrors::text(c.expectedCode)) << c.what;
            // A customer refused as already logged on keeps its SessionID, unlike the other
            // refusals, so a filled SessionID does not prove that the logon was accepted.
            EXPECT_EQ(customer->SessionID.isEmpty(), c.expectedCode != LogonErrors::AlreadyLogged) << c.what;
        }
    }
}

// The table of cases compares against LogonErrors::text() itself and would not notice changed
// wording; the literals here do.
TEST(OVCustomer, RefusalTextsAreTheSystemsOwn)
{
    EXPECT_EQ(LogonErrors::text(LogonErrors::Disabled), "Your Customer ID is disabled!");
    EXPECT_EQ(LogonErrors::text(LogonErrors::WrongPassword), "Wrong User ID or Password. Try again!");
    EXPECT_EQ(LogonErrors::text(LogonErrors::WorkstationNotAllowed), "You are not allowed to logon on this workstation!");
    EXPECT_EQ(LogonErrors::text(LogonErrors::Expired), "Your Customer ID has expired");
    EXPECT_EQ(LogonErrors::text(LogonErrors::AlreadyLogged), "Already logged!");
}

TEST(OVCustomer, AcceptedAccountIsLoaded)
{
    Fixture f;
    // 630 minutes after midnight is 10:30 on 19 March.
    f.store->tables["LastLogon"] = {CatalogRow{{"cID", "ABC"}, {"LastLogonTime", daysAgo(1).addSeconds(630 * 60)}}};
    f.stored().set("CGroup", "Gone");
    auto customer = f.customer();
    std::int16_t code = 0;
    QString text;
    ASSERT_TRUE(customer->InitCustomer("abc", "Secret", "PC1", "Games", code, text));
    EXPECT_EQ(customer->RateGroup, "VIP");
    // The group's true flag arrives as -1, the Automation form of True, and comes from VIP because
    // the account's own group does not exist.
    EXPECT_EQ(customer->StoreURLStatistics, -1);
    EXPECT_EQ(customer->LastLogonDate, formatGeneralDate(daysAgo(1).addSeconds(630 * 60)));
    EXPECT_EQ(customer->PreviousAmount, *Currency::fromText("2"));
    EXPECT_EQ(customer->RemainingAmount(), *Currency::fromText("4")) << "5 paid - 2 billed + 1 credit";
}

// Amounts are text so that a step of 0.0001, the smallest a Currency holds, reaches the check
// exactly and not through a double.
struct MoneyCase {
    const char* what;
    const char* credit;
    const char* payment;
    const char* previousAmount;
    std::int16_t loyaltyAccount;
    bool logoff;
    const char* remaining;
};

TEST(OVCustomer, SessionEndsWhenTheLimitIsExceeded)
{
    // What remains is credit plus payment minus the previous amount, and the session ends below
    // zero, not at zero. A credit of -1 means unlimited and also reports -1 as remaining, the same
    // figure as an unpaid bill of 1.00, so toLogoff() has to decide and not the sign of the
    // remainder.
    const MoneyCase cases[] = {
        {"nothing owed, nothing paid", "0", "0", "0", 0, false, "0"},
        {"an unpaid bill of 1.00", "0", "0", "1", 0, true, "-1"},
        {"credit covers it exactly", "1", "0", "1", 0, false, "0"},
        {"unlimited", "-1", "0", "100", 0, false, "-1"},
        {"loyalty account at its limit", "10", "0", "10", -1, false, "0"},
        {"loyalty account just beyond", "10", "0", "10.0001", -1, true, "-0.0001"},
    };
    for (const MoneyCase& c : cases) {
        Fixture f;
        auto customer = f.customer();
        customer->credit = *Currency::fromText(c.credit);
        customer->PreviousAmount = *Currency::fromText(c.previousAmount);
        customer->LoyaltyAccount = c.loyaltyAccount;
        EXPECT_EQ(customer->LogonOn(*Currency::fromText(c.payment)), !c.logoff) << c.what;
        EXPECT_EQ(customer->toLogoff(), c.logoff) << c.what;
        EXPECT_EQ(customer->RemainingAmount(), *Currency::fromText(c.remaining)) << c.what;
    }
}

TEST(OVCustomer, ExpiryEndsEvenAnUnlimitedSessionAndActivationIsStoredOnce)
{
    Fixture f;
    auto customer = f.customer();
    customer->CustomerID = "ABC";
    // Unlimited credit rules out money as a reason to end, which leaves expiry as the cause of the
    // logoff below.
    EXPECT_TRUE(customer->LogonOn(Currency(), OVCustomer::UnlimitedCreditValue));
    // With 0 days the activation day is also the last usable day.
    customer->ExpirationDays = 0;
    customer->ActivateAccount();
    EXPECT_EQ(customer->ActivationDate, AutomationDate::fromDate(QDate(2024, 3, 20)));
    customer->ActivateAccount();
    EXPECT_EQ(f.store->writes.size(), 1) << "an activated account is not written again";
    EXPECT_FALSE(customer->toLogoff()) << "usable on its activation day";
    // Moves the clock to 10:00 on 21 March, one day past the last usable one; toLogoff() gives the
    // new answer without another logon.
    f.clock->advanceSeconds(24 * 3600);
    EXPECT_TRUE(customer->toLogoff());
}

TEST(OVCustomers, KeysIgnoreLetterCaseAndTheFirstHolderStays)
{
    OVCustomers list;
    Fixture f;
    auto bob = f.customer();
    bob->SessionID = "bob";
    auto other = f.customer();
    list.Add(bob);
    // The explicit key differs from bob's in letter case alone, so this add is dropped without an
    // error and bob stays.
    list.Add(other, "BOB");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(Variant("BOB")), bob);
    EXPECT_EQ(list.Item(Variant("nobody")), nullptr);
    EXPECT_FALSE(list.Remove(Variant("nobody")));
    // Called directly, Remove reports the missing key as false; called by name, it still has to
    // come back as a success.
    EXPECT_TRUE(list.call("Remove", {Variant("nobody")}).ok()) << "no error reaches a caller by name";
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
} // namespace ov
