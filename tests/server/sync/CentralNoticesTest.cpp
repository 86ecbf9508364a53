// The reopened-bill notice and the generic send, as the central server receives them.
#include "tests/server/sync/ExchangeFixture.h"

#include "server/hub/BillSettlement.h"

#include <pugixml.hpp>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// Bill 17 of ann, closed with counter 5, with one line.
void addClosedBill17(ExchangeFixture& f)
{
    f.addCustomer(u"ann"_s);
    ASSERT_TRUE(f.db->cnn->executeScript(
        u"INSERT INTO Billing (bID, bCustomer, bTime, bAmount, bOpen, bIsBill, bSynchID, bSite)"
        " VALUES (17, 'ann', '2024-03-01 12:00:00', 20000, 0, -1, 5, 'S1');"
        "INSERT INTO BillingDetails (bdBill, bdServiceType, bdAmount, bdSynchID) VALUES (17, 1, 20000, 5);"_s));
}

TEST(CentralNotices, ReopeningABillTellsTheCentralServerWithTheBillAsItIsNow)
{
    ExchangeFixture f;
    addClosedBill17(f);
    ASSERT_TRUE(f.hub->settlement()->ReOPenBill(17, u"ann"_s, 2, 0, 0, 0));
    ASSERT_TRUE(f.central.waitForRequests(u"/deletebillsync/"_s, 1));

    const FakeCentralServer::Request notice = f.central.requestsFor(u"/deletebillsync/"_s).front();
    ExchangeFixture::expectPlainXmlPost(notice);
    EXPECT_EQ(notice.text(),
              u"<Bills>"_s + ExchangeFixture::header() + f.exchange().dataExport().GenerateBillXML(17) + u"</Bills>"_s);
    pugi::xml_document read;
    ASSERT_TRUE(read.load_string(notice.body.constData()));
    const pugi::xml_node bill = read.child("Bills").child("Bill");
    EXPECT_EQ(bill.child("ID").text().as_int(), 17);
    EXPECT_STREQ(bill.child("Open").text().get(), "True");
    EXPECT_STREQ(bill.child("bSynchID").text().get(), "0");
    EXPECT_STREQ(bill.previous_sibling().name(), "LocalHTTPPort");
}

TEST(CentralNotices, WithMultiSiteModeOffAReopeningSendsNothing)
{
    ExchangeFixture f;
    f.context.options.gMultiSiteEnabled = 0;
    addClosedBill17(f);
    ASSERT_TRUE(f.hub->settlement()->ReOPenBill(17, u"ann"_s, 2, 0, 0, 0));
    EXPECT_FALSE(f.exchange().notices().noticeOutstanding());
    EXPECT_EQ(f.count(u"SELECT bOpen FROM Billing WHERE bID = 17"_s), -1);
}

TEST(CentralNotices, ANoticeForABillThatIsNotThereCarriesTheHeaderAlone)
{
    ExchangeFixture f;
    f.exchange().notices().RequestDeleteBill(404);
    ASSERT_TRUE(f.central.waitForRequests(u"/deletebillsync/"_s, 1));
    EXPECT_EQ(f.central.requestsFor(u"/deletebillsync/"_s).front().text(),
              u"<Bills>"_s + ExchangeFixture::header() + u"</Bills>"_s);
}

TEST(CentralNotices, ASendPostsItsTextUnchangedToItsTopic)
{
    ExchangeFixture f;
    QString topic = u"pricelistsync"_s;
    QString text = u"<PriceLists><N>Café &amp; bar</N>  </PriceLists>"_s;
    f.exchange().notices().SendMessageA(topic, text);
    ASSERT_TRUE(f.central.waitForRequests(u"/pricelistsync/"_s, 1));
    const FakeCentralServer::Request sent = f.central.requestsFor(u"/pricelistsync/"_s).front();
    ExchangeFixture::expectPlainXmlPost(sent);
    EXPECT_EQ(sent.body, text.toUtf8());
}

struct TopicCase {
    const char* name;
    const char* topic;
    const char* path; // null: nothing is sent
};

class SendTopics : public ::testing::TestWithParam<TopicCase> {};

// A topic is one path segment, whatever it holds.
TEST_P(SendTopics, StayOneSegmentWithoutAQuery)
{
    ExchangeFixture f;
    QString topic = QString::fromUtf8(GetParam().topic);
    QString text = u"<x/>"_s;
    f.exchange().notices().SendMessageA(topic, text);
    if (!GetParam().path) {
        EXPECT_FALSE(f.exchange().notices().messageOutstanding());
        return;
    }
    ASSERT_TRUE(runEventsUntil([&] { return !f.central.requests().isEmpty(); }));
    EXPECT_EQ(f.central.requests().front().path, QString::fromLatin1(GetParam().path));
    EXPECT_EQ(f.central.requests().front().query, QString());
}

INSTANTIATE_TEST_SUITE_P(Topics, SendTopics,
                         ::testing::Values(TopicCase{"Plain", "wsgroupsync", "/wsgroupsync/"},
                                           TopicCase{"Slash", "a/b", "/a%2Fb/"},
                                           TopicCase{"Query", "q?x=1", "/q%3Fx%3D1/"},
                                           TopicCase{"SpaceAndHash", "a b#c", "/a%20b%23c/"},
                                           TopicCase{"ThreeDots", "...", "/.../"},
                                           TopicCase{"ParentFolder", "..", nullptr},
                                           TopicCase{"ThisFolder", ".", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ov::test
