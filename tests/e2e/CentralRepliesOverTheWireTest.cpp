// The running server's exchange with a central server of the test's own that
// sends what a careless or hostile one may: texts in other encodings, document
// type declarations, customers that cannot be written, replies that trickle;
// and the site's own documents when its stored texts hold control characters.
#include "tests/e2e/BillingServer.h"
#include "tests/support/FakeCentralServer.h"
#include "tests/support/WellFormedXml.h"

#include <QStringEncoder>

#include <pugixml.hpp>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString Pull = u"/customersync/"_s;
const QString NotTaken = u"The customers from the central server were not taken: "_s;

// One customer of a pull reply with every element the site writes.
QString customerXml(const QString& id, const QString& firstName, const QString& lastName,
                    const QString& enabled = u"True"_s)
{
    return u"<Customer><ID>%1</ID><FirstName>%2</FirstName><LastName>%3</LastName><Address/><Phone/><Fax/><Note/>"
           "<City/><ZipCode/><Credit>2.5</Credit><CanChangePassword>False</CanChangePassword><Enabled>%4</Enabled>"
           "<CustomerGroup>Std</CustomerGroup><Type>0</Type><Series/><ExpirationDays>0</ExpirationDays>"
           "<GenerationDate>3/1/2024</GenerationDate><ActivationDate/><Activated>False</Activated><Site>C1</Site>"
           "<TotalBilled>0</TotalBilled><TotalPayment>0</TotalPayment><LoyaltyMember>False</LoyaltyMember>"
           "<PointsExpDays>0</PointsExpDays><StartupPoints>0</StartupPoints><AwardedPoints>0</AwardedPoints>"
           "<UsedPoints>0</UsedPoints><PointsActivated>False</PointsActivated><PointsActivationDate/>"
           "<LoyaltyAccount>False</LoyaltyAccount><LoyaltyCredit>0</LoyaltyCredit></Customer>"_s
        .arg(id, firstName, lastName, enabled);
}

QString pullReply(int synchID, const QStringList& customers, const QString& prolog = {})
{
    return prolog + u"<Customers><SynchID>%1</SynchID><RecordsNumber>%2</RecordsNumber>%3</Customers>"_s
                        .arg(synchID)
                        .arg(customers.size())
                        .arg(customers.join(QString()));
}

QByteArray encoded(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

QString pullBody(int synchID)
{
    return u"<Customers><SynchID>%1</SynchID></Customers>"_s.arg(synchID);
}

// A document type declaration whose entities, were they taken, would put
// other text (or a file's content) into the stored values.
const QString DocumentType = uR"(<!DOCTYPE R [<!ENTITY i "injected"><!ENTITY x SYSTEM "file:///etc/hostname">]>)"_s;

struct ExchangeSite : BillingServer {
    FakeCentralServer central;

    // Multi-site mode with the fake as central server, a pull every minute,
    // the position at 12 and any more rows.
    ::testing::AssertionResult startSite(const QString& moreRows = {})
    {
        server.setSetting(u"NetConfig"_s, u"Server"_s, u"127.0.0.1"_s);
        const QString options = uR"(
            INSERT INTO Options (oOptionName, oOPtion) VALUES ('MultiSiteEnabled', '-1'), ('LocalSiteID', 'S1'),
                ('CentralServerNameOrIPaddress', '%1'), ('CentralServerHTTPport', '%2'), ('SynchInterval', '1');
            INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('CSCSID', 12);
        )"_s.arg(central.host())
                                    .arg(central.port());
        return start(0, Time::TestHooks, options + moreRows);
    }

    // A pull started by name; true once the central server has had `count`.
    bool pullCustomers(int count)
    {
        return console->hub->call(u"RequestCustomerAccounts"_s).ok() && central.waitForRequests(Pull, count);
    }
    QString pullBodyOf(int request) const { return central.requestsFor(Pull).at(request).text(); }
    // The event log holds the line (waits for the server to write it).
    bool logged(const QString& line) const
    {
        QString quoted = line;
        quoted.replace(u'\'', u"''"_s);
        const QString query = u"SELECT COUNT(*) FROM EventLog WHERE elEvent = '%1'"_s.arg(quoted);
        return runEventsUntil([&] { return one(query) != u"0"_s; }, 10000);
    }
    // A line of the event log begins with the text (the store's own words may follow).
    bool loggedStartingWith(const QString& start) const
    {
        QString quoted = start;
        quoted.replace(u'\'', u"''"_s);
        const QString query =
            u"SELECT COUNT(*) FROM EventLog WHERE substr(elEvent, 1, %1) = '%2'"_s.arg(start.size()).arg(quoted);
        return runEventsUntil([&] { return one(query) != u"0"_s; }, 10000);
    }
    QString position() const { return one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'CSCSID'"_s); }

    // Every row the site holds but those of its event log.
    QStringList database() const
    {
        QStringList all;
        for (const QString& table :
             server.rows(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'EventLog' ORDER BY name"_s))
            for (const QString& row : server.rows(u"SELECT * FROM \"%1\""_s.arg(table)))
                all << table + u": "_s + row;
        return all;
    }

    DispatchPtr catalogues() const
    {
        return console->connection->call(u"CentralServer"_s).value().asObject();
    }
    bool servicesApplied(const DispatchPtr& multiSite) const
    {
        return runEventsUntil(
            [&] { return toLong(multiSite->call(u"ItemsServicesDownloadStatus"_s).value()) == std::int32_t{3}; },
            10000);
    }

    FakeCentralServer::PullResult pullFromSite(const QString& path)
    {
        return FakeCentralServer::pull(u"127.0.0.1"_s, server.httpPort(), path,
                                       "<Request><SynchID>0</SynchID></Request>");
    }
};

TEST(CentralRepliesOverTheWire, StoredControlCharactersLeaveTheAnswersToEveryPullWellFormed)
{
    ExchangeSite site;
    ASSERT_TRUE(site.startSite(uR"(
        INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cSynchID, cNote)
            VALUES ('bee', 'pw', -1, 0, 'Std', 5, 'Ring' || char(7) || char(1) || ' twice');
        INSERT INTO Billing (bID, bCustomer, bTime, bAmount, bOpen, bIsBill, bSynchID, bSite)
            VALUES (1, 'ann', '2024-03-01 12:00:00', 20000, 0, -1, 1, 'S1' || char(27));
        INSERT INTO BillingDetails (bdBill, bdServiceType, bdAmount, bdSynchID, bdServiceDescription)
            VALUES (1, 2, 20000, 1, 'Print' || char(1) || 'ed');
        INSERT INTO CustomerAccountUpdates (cauCustomer, cauSynchID, cauAmountBilled, cauSite)
            VALUES ('bee' || char(8), 1, 20000, 'S1');
    )"_s));

    for (const QString& path : {u"/customersync/"_s, u"/billingsync/"_s, u"/balancesync/"_s}) {
        const FakeCentralServer::PullResult answer = site.pullFromSite(path);
        ASSERT_EQ(answer.status, 200) << path.toStdString();
        EXPECT_TRUE(wellFormedXml(answer.body)) << path.toStdString();
    }
    pugi::xml_document customers;
    ASSERT_TRUE(customers.load_string(site.pullFromSite(u"/customersync/"_s).body.constData()));
    EXPECT_STREQ(customers.child("Customers").child("Customer").child("Note").text().get(), "Ring twice");
    pugi::xml_document bills;
    ASSERT_TRUE(bills.load_string(site.pullFromSite(u"/billingsync/"_s).body.constData()));
    EXPECT_STREQ(bills.select_node("//BillingDetails/ServiceDescription").node().text().get(), "Printed");
}

TEST(CentralRepliesOverTheWire, APullReplyIsReadInTheEncodingItDeclaresAndOneThatCannotBeReadIsAskedForAgain)
{
    ExchangeSite site;
    const QString latin1 = u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"_s;
    site.central.answer(Pull, {200, encoded(pullReply(13, {customerXml(u"zoe"_s, u"Zoë"_s, u"Müller"_s)}, latin1),
                                            "ISO-8859-1"),
                               "text/xml; charset=ISO-8859-1"});
    const QString unknown = u"<?xml version=\"1.0\" encoding=\"x-unknown-8bit\"?>"_s;
    site.central.answer(Pull, {200, encoded(pullReply(14, {customerXml(u"max"_s, u"Max"_s, u"Maß"_s)}, unknown),
                                            "ISO-8859-1"),
                               "text/xml"});
    ASSERT_TRUE(site.startSite());

    ASSERT_TRUE(site.pullCustomers(1));
    ASSERT_TRUE(runEventsUntil([&] { return site.position() == u"13"_s; }, 10000)) << site.position().toStdString();
    EXPECT_EQ(site.one(u"SELECT cFirstName || ' ' || cLastName FROM Customers WHERE cID = 'zoe'"_s), u"Zoë Müller"_s);

    const QStringList before = site.database();
    ASSERT_TRUE(site.pullCustomers(2));
    ASSERT_TRUE(site.logged(NotTaken + u"the reply's encoding \"x-unknown-8bit\" cannot be read"_s));
    EXPECT_EQ(site.database(), before);
    site.central.clearScript();
    ASSERT_TRUE(site.pullCustomers(3));
    EXPECT_EQ(site.pullBodyOf(2), pullBody(13));
}

TEST(CentralRepliesOverTheWire, ACatalogueIsReadInItsEncodingAndOneThatCannotBeReadWritesNothing)
{
    ExchangeSite site;
    site.central.answer(u"/servicesync/"_s,
                        {200, encoded(u"<Services><Service><ID>S7</ID><Type>1</Type><Description>Café crème"
                                      "</Description></Service></Services>"_s,
                                      "windows-1252"),
                         "text/xml; charset=windows-1252"});
    site.central.answer(u"/servicesync/"_s,
                        {200, "<?xml version='1.0' encoding='x-unknown-8bit'?><Services><Service><ID>S8</ID>"
                              "<Description>Tea</Description></Service></Services>",
                         "text/xml"});
    ASSERT_TRUE(site.startSite());
    const DispatchPtr multiSite = site.catalogues();
    ASSERT_TRUE(multiSite);

    ASSERT_TRUE(multiSite->call(u"RequestServices"_s).ok());
    ASSERT_TRUE(site.servicesApplied(multiSite));
    EXPECT_EQ(site.one(u"SELECT sDescription FROM Services WHERE sID = 'S7'"_s), u"Café crème"_s);

    const QStringList before = site.database();
    ASSERT_TRUE(multiSite->call(u"RequestServices"_s).ok());
    ASSERT_TRUE(site.logged(u"The catalogue servicesync from the central server was not taken: "
                                  "the reply's encoding \"x-unknown-8bit\" cannot be read"_s));
    ASSERT_TRUE(site.servicesApplied(multiSite));
    EXPECT_EQ(site.database(), before);
}

TEST(CentralRepliesOverTheWire, ACustomerThatCannotBeTakenIsLeftOutAndTheRestOfTheReplyIsWritten)
{
    ExchangeSite site;
    site.central.answer(Pull, {200, pullReply(13, {customerXml(u"c1"_s, u"One"_s, u"A"_s),
                                                   customerXml(u"c2"_s, u"Two"_s, u"B"_s, u"maybe"_s),
                                                   customerXml(u"c3"_s, u"Three"_s, u"C"_s)})
                                        .toUtf8()});
    ASSERT_TRUE(site.startSite());
    ASSERT_TRUE(site.pullCustomers(1));
    ASSERT_TRUE(
        site.logged(u"Customer \"c2\" from the central server was left out: Enabled \"maybe\" is not a flag"_s));
    EXPECT_EQ(site.position(), u"13"_s);
    EXPECT_EQ(site.one(u"SELECT group_concat(cFirstName, ',') FROM (SELECT cFirstName FROM Customers ORDER BY cID)"_s),
              u"One,Three"_s);
}

TEST(CentralRepliesOverTheWire, AReplyTheStoreCannotTakeIsLoggedOnceItIsUndone)
{
    ExchangeSite site;
    site.central.answer(Pull, {200, pullReply(13, {customerXml(u"c1"_s, u"One"_s, u"A"_s),
                                                   customerXml(u"c2"_s, u"Two"_s, u"B"_s)})
                                        .toUtf8()});
    // The second customer's row is refused, as on a full disk.
    ASSERT_TRUE(site.startSite(uR"(
        CREATE TRIGGER refuse_c2 BEFORE INSERT ON Customers WHEN NEW.cID = 'c2'
            BEGIN SELECT RAISE(ABORT, 'refused'); END;
    )"_s));
    const QStringList before = site.database();
    ASSERT_TRUE(site.pullCustomers(1));
    ASSERT_TRUE(site.loggedStartingWith(NotTaken + u"customer c2: the row was refused"_s));
    EXPECT_EQ(site.database(), before);
}

TEST(CentralRepliesOverTheWire, AReplyOrCatalogueWithADocumentTypeIsRefusedWhole)
{
    ExchangeSite site;
    site.central.answer(Pull, {200, pullReply(13, {customerXml(u"eve"_s, u"&i;"_s, u"&x;"_s)}, DocumentType).toUtf8()});
    site.central.answer(u"/servicesync/"_s,
                        {200, (DocumentType + u"<Services><Service><ID>S9</ID><Description>&i;</Description>"
                                              "</Service></Services>"_s)
                                  .toUtf8()});
    ASSERT_TRUE(site.startSite());
    const QStringList before = site.database();

    ASSERT_TRUE(site.pullCustomers(1));
    ASSERT_TRUE(site.logged(NotTaken + u"the reply carries a document type declaration"_s));
    const DispatchPtr multiSite = site.catalogues();
    ASSERT_TRUE(multiSite && multiSite->call(u"RequestServices"_s).ok());
    ASSERT_TRUE(site.logged(u"The catalogue servicesync from the central server was not taken: "
                                  "the reply carries a document type declaration"_s));
    ASSERT_TRUE(site.servicesApplied(multiSite));
    EXPECT_EQ(site.database(), before);

    site.central.clearScript();
    ASSERT_TRUE(site.pullCustomers(2));
    EXPECT_EQ(site.pullBodyOf(1), pullBody(12));
}

TEST(CentralRepliesOverTheWire, EveryRequestEndsAtItsDeadlineHoweverSlowlyItsReplyTrickles)
{
    ExchangeSite site;
    site.server.setSetting(u"MultiSite"_s, u"TimeoutSeconds"_s, u"2"_s);
    // A whole reply that would be taken, were it let to arrive: a byte every
    // 0.2 s makes it last minutes, and every gap is far shorter than the time-out.
    const QByteArray slow = pullReply(13, {customerXml(u"tom"_s, u"Tom"_s, u"T"_s)}).toUtf8();
    const QStringList paths = {Pull, u"/deletebillsync/"_s, u"/pricelistsync/"_s, u"/servicesync/"_s,
                               u"/LS/RegisterLocalServer.asp"_s};
    for (const QString& path : paths)
        site.central.answer(path, {.body = slow, .trickleMs = 200});
    ASSERT_TRUE(site.startSite());
    const QStringList before = site.database();

    ASSERT_TRUE(site.pullCustomers(1));
    ASSERT_TRUE(site.console->hub->call(u"RequestDeleteBill"_s, {Variant(std::int32_t{1})}).ok());
    ASSERT_TRUE(site.console->hub->call(u"SendMessageA"_s, {Variant(u"pricelistsync"_s), Variant(u"<x/>"_s)}).ok());
    const DispatchPtr multiSite = site.catalogues();
    ASSERT_TRUE(multiSite && multiSite->call(u"RequestServices"_s).ok());
    for (const QString& path : paths)
        ASSERT_TRUE(site.central.waitForRequests(path, 1)) << path.toStdString();

    // Generous: the replies would trickle on for minutes.
    EXPECT_TRUE(runEventsUntil([&] { return site.central.heldConnections() == 0; }, 30000))
        << site.central.heldConnections() << " still open";
    EXPECT_TRUE(site.servicesApplied(multiSite));
    EXPECT_EQ(site.database(), before);
}

TEST(CentralRepliesOverTheWire, StampedBillLinesCarryTheSiteIdOfTheOptionsAtStartAndAfterAReload)
{
    ExchangeSite site;
    ASSERT_TRUE(site.startSite(uR"(
        INSERT INTO Billing (bID, bCustomer, bTime, bAmount, bOpen, bIsBill, bSynchID, bSite)
            VALUES (1, 'ann', '2024-03-01 12:00:00', 20000, 0, -1, 1, 'S1');
        INSERT INTO BillingDetails (bdBill, bdServiceType, bdAmount) VALUES (1, 1, 10000), (1, 2, 10000);
    )"_s));
    const auto stamp = [&] {
        return site.console->hub->call(u"SetBillingDetailsSynchID"_s, {Variant(std::int32_t{1})}).ok();
    };
    const QString sites = u"SELECT group_concat(ifnull(bdSite, 'null')) FROM BillingDetails WHERE bdBill = 1"_s;

    ASSERT_TRUE(stamp());
    EXPECT_EQ(site.one(sites), u"S1,S1"_s);
    ASSERT_TRUE(site.console->hub->call(u"SetOption"_s, {Variant(u"LocalSiteID"_s), Variant(u"S2"_s)}).ok());
    ASSERT_TRUE(site.console->hub->call(u"ReloadOptions"_s).ok());
    ASSERT_TRUE(stamp());
    EXPECT_EQ(site.one(sites), u"S2,S2"_s);
}

TEST(CentralRepliesOverTheWire, AReloadReadsTheIntervalUnderEitherNameAndZeroStopsThePulls)
{
    ExchangeSite site;
    ASSERT_TRUE(site.startSite()); // the interval stored as SynchInterval alone
    ASSERT_TRUE(site.console->hub->call(u"ReloadOptions"_s).ok());
    site.advanceOneMinute();
    ASSERT_TRUE(site.central.waitForRequests(Pull, 1));

    const auto setInterval = [&](const QString& minutes) {
        return site.console->hub->call(u"SetOption"_s, {Variant(u"SynchInterval"_s), Variant(minutes)}).ok()
               && site.console->hub->call(u"ReloadOptions"_s).ok();
    };
    ASSERT_TRUE(setInterval(u"0"_s));
    ASSERT_TRUE(
        site.logged(u"Customer pulls from the central server are off: the synchronisation interval is 0 min"_s));
    site.advanceOneMinute();
    // A pull of that minute would name 12; the next one names the position set after it.
    ASSERT_TRUE(site.console->hub->call(u"SetSynchID"_s, {Variant(u"CSCSID"_s), Variant(std::int32_t{77})}).ok());
    ASSERT_TRUE(setInterval(u"1"_s));
    site.advanceOneMinute();
    ASSERT_TRUE(site.central.waitForRequests(Pull, 2));
    EXPECT_EQ(site.pullBodyOf(1), pullBody(77));
}

} // namespace
} // namespace ov::test
