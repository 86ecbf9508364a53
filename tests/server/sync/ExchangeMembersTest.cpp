// The exchange's and the counters' members as pages and consoles call them by name.
#include "tests/server/sync/ExchangeFixture.h"

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

TEST(ExchangeMembers, PullRequestsComeAsTextAndAnswerAsTheDocumentOfTheirSynchID)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.db->cnn->executeScript(u"INSERT INTO Billing (bID, bOpen, bIsBill, bSynchID) VALUES (1, 0, -1, 3),"
                                         " (2, 0, -1, 8);"
                                         "INSERT INTO CustomerAccountUpdates (cauCustomer, cauSynchID) VALUES"
                                         " ('ann', 4), ('bob', 9);"_s));
    f.addCustomer(u"ann"_s, 0, u", cSynchID"_s, u", 5"_s);
    Dispatch& hub = *f.hub;
    SiteDataExport& exporter = f.exchange().dataExport();
    const auto ask = [&](const char* member, const char* body) {
        return textOf(hub.call(QString::fromLatin1(member), {Variant(QString::fromUtf8(body))}).value());
    };
    EXPECT_EQ(ask("ProcessBillingRequest", "<Q><SynchID>3</SynchID></Q>"), exporter.GetLocalBillingData(3));
    EXPECT_EQ(ask("ProcessBillingRequest", "SynchID 3"), exporter.GetLocalBillingData(0));
    EXPECT_EQ(ask("ProcessCustomerBalanceChanges", "<Q><SynchID>4</SynchID></Q>"), exporter.GetLocalCABalanceChanges(4));
    EXPECT_EQ(ask("ProcessCustomersAccountsRequest", "<Q/>"), exporter.GetLocalCustomerAccounts(0));
    EXPECT_NE(exporter.GetLocalBillingData(3), exporter.GetLocalBillingData(0));
    EXPECT_EQ(textOf(hub.call(u"GetLocalBillingData"_s, {Variant(u"3"_s)}).value()), exporter.GetLocalBillingData(3));
    EXPECT_EQ(textOf(hub.call(u"GenerateBillXML"_s, {Variant(std::int32_t{2})}).value()), exporter.GenerateBillXML(2));
}

TEST(ExchangeMembers, CountersLinksAndTheReplyOfAPullWorkByName)
{
    ExchangeFixture f;
    Dispatch& hub = *f.hub;
    ASSERT_TRUE(hub.call(u"SetSynchID"_s, {Variant(u"CSCSID"_s), Variant(std::int32_t{5})}).ok());
    EXPECT_EQ(hub.call(u"getSynchID"_s, {Variant(u"cscsid"_s)}).value(), Variant(std::int32_t{5}));
    const QString base = u"http://127.0.0.1:%1/"_s.arg(f.central.port());
    EXPECT_EQ(hub.call(u"CustomerAccountsLink"_s).value(), Variant(base + u"customersync/"_s));
    EXPECT_EQ(hub.call(u"DeleteBillLink"_s).value(), Variant(base + u"deletebillsync/"_s));

    const DispatchResult saved = hub.call(
        u"SaveCustomerChanges"_s,
        {Variant(u"<Customers><SynchID>6</SynchID><RecordsNumber>0</RecordsNumber></Customers>"_s)});
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(f.counters->getSynchID(u"CSCSID"_s), 6);
}

TEST(ExchangeMembers, WhatIsTheExchangesOwnIsNotReachable)
{
    ExchangeFixture f;
    for (const char* member : {"LocalServerXML", "CentralServerURL", "CustomerAccountsRequestXML", "DeleteBillRequestXML"})
        EXPECT_FALSE(f.hub->call(QString::fromLatin1(member), {Variant(std::int32_t{1})}).ok()) << member;
}

TEST(ExchangeMembers, WithoutABillStoreTheMembersFailAsOnAnAbsentObject)
{
    HubFixture f;
    const DispatchResult result = f.hub->call(u"GetLocalBillingData"_s, {Variant(std::int32_t{0})});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, DispatchErrors::ObjectNotSet);
    EXPECT_FALSE(f.hub->call(u"getSynchID"_s, {Variant(u"BSID"_s)}).ok());
}

} // namespace
} // namespace ov::test
