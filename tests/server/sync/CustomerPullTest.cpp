// The customer pull from the central server: what goes out, what is written
// and when the next pull follows.
#include "tests/server/sync/ExchangeFixture.h"
#include "tests/support/RefuseWrites.h"

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

using Customer = QMap<QString, QString>;

const QString Pull = u"/customersync/"_s;

// Every element a pull writes, with values that convert; the test changes what it looks at.
Customer customer(const QString& id)
{
    return {{u"ID"_s, id},
            {u"FirstName"_s, u"First "_s + id},
            {u"LastName"_s, u"Last"_s},
            {u"Address"_s, u"1 Main St"_s},
            {u"Phone"_s, u"555"_s},
            {u"Fax"_s, QString()},
            {u"Note"_s, u"a & b"_s},
            {u"City"_s, u"Oslo"_s},
            {u"ZipCode"_s, u"0150"_s},
            {u"Credit"_s, u"1.5"_s},
            {u"CanChangePassword"_s, u"True"_s},
            {u"Enabled"_s, u"true"_s},
            {u"CustomerGroup"_s, u"Std"_s},
            {u"Type"_s, u"0"_s},
            {u"Series"_s, QString()},
            {u"ExpirationDays"_s, u"30"_s},
            {u"GenerationDate"_s, u"3/1/2024"_s},
            {u"ActivationDate"_s, u"3/2/2024 9:15:00 AM"_s},
            {u"Activated"_s, u"-1"_s},
            {u"Site"_s, u"C1"_s},
            {u"TotalBilled"_s, u"12.5"_s},
            {u"TotalPayment"_s, u"0.0001"_s},
            {u"LoyaltyMember"_s, u"False"_s},
            {u"PointsExpDays"_s, u"365"_s},
            {u"StartupPoints"_s, u"0"_s},
            {u"AwardedPoints"_s, u"2.5"_s},
            {u"UsedPoints"_s, u"0"_s},
            {u"PointsActivated"_s, u"0"_s},
            {u"PointsActivationDate"_s, QString()},
            {u"LoyaltyAccount"_s, u"False"_s},
            {u"LoyaltyCredit"_s, u"0"_s},
            // Not for the site to take.
            {u"Password"_s, u"from-central"_s},
            {u"cSynchID"_s, u"7777"_s}};
}

QByteArray reply(std::int32_t synchID, const QList<Customer>& customers, std::optional<int> records = {})
{
    XmlWriter out;
    out.start(u"Customers"_s);
    out.element(u"SynchID"_s, QString::number(synchID));
    out.element(u"RecordsNumber"_s, QString::number(records.value_or(customers.size())));
    for (const Customer& c : customers) {
        out.start(u"Customer"_s);
        for (auto it = c.begin(); it != c.end(); ++it)
            out.element(it.key(), it.value());
        out.end();
    }
    return out.text().toUtf8();
}

QList<Customer> customers(int count, const QString& prefix = u"c"_s)
{
    QList<Customer> list;
    for (int i = 1; i <= count; ++i)
        list << customer(prefix + QString::number(i));
    return list;
}

struct PullFixture : ExchangeFixture {
    std::int32_t position() { return counters->getSynchID(u"CSCSID"_s); }
    long long customerCount() { return count(u"SELECT COUNT(*) FROM Customers"_s); }
    CustomerPull& pull() { return exchange().pull(); }
    // The pull went out and its reply has been handled.
    ::testing::AssertionResult pullOnce(int requestsBefore)
    {
        pull().RequestCustomerAccounts();
        return settled(requestsBefore + 1);
    }
    ::testing::AssertionResult settled(int requests)
    {
        if (!central.waitForRequests(Pull, requests))
            return ::testing::AssertionFailure() << "no request " << requests;
        if (!runEventsUntil([&] { return !pull().outstanding(); }, 10000))
            return ::testing::AssertionFailure() << "not completed";
        return ::testing::AssertionSuccess();
    }
    QString bodyOf(int request) { return central.requestsFor(Pull).at(request).text(); }
};

TEST(CustomerPull, AFullBatchIsWrittenAndThePullNamingItsSynchIDFollowsAtOnce)
{
    PullFixture f;
    f.counters->SetSynchID(u"CSCSID"_s, 12);
    f.central.answer(Pull, {200, reply(900, customers(50))});
    f.central.answer(Pull, {200, reply(949, customers(49, u"d"_s))});

    ASSERT_TRUE(f.pullOnce(0));
    ASSERT_TRUE(f.settled(2));
    EXPECT_EQ(f.bodyOf(0), u"<Customers><SynchID>12</SynchID></Customers>"_s);
    EXPECT_EQ(f.bodyOf(1), u"<Customers><SynchID>900</SynchID></Customers>"_s);
    ExchangeFixture::expectPlainXmlPost(f.central.requestsFor(Pull).at(0));
    EXPECT_EQ(f.customerCount(), 99);
    EXPECT_EQ(f.position(), 949);
    // 49 records chain nothing.
    EXPECT_FALSE(f.pull().outstanding());
    EXPECT_EQ(f.central.requestsFor(Pull).size(), 2);
}

TEST(CustomerPull, ANewCustomerIsNotLocalAndAKnownOneKeepsWhatIsTheSitesOwn)
{
    PullFixture f;
    f.addCustomer(u"ann"_s, 0, u", cSynchID, cTotalTime, cActivationDate, cIsLocal"_s,
                  u", 42, 600, '2023-05-06 00:00:00', -1"_s);
    Customer ann = customer(u"ann"_s);
    ann[u"ActivationDate"_s] = QString();
    f.central.answer(Pull, {200, reply(5, {ann, customer(u"zed"_s)})});
    ASSERT_TRUE(f.pullOnce(0));

    EXPECT_EQ(f.scalar(u"SELECT cPassword || '|' || cSynchID || '|' || cTotalTime || '|' || cIsLocal"
                       " || '|' || cActivationDate FROM Customers WHERE cID = 'ann'"_s),
              Variant(u"pw|42|600|-1|2023-05-06 00:00:00"_s));
    EXPECT_EQ(f.money(u"SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"_s), Currency::fromRaw(125000));
    EXPECT_EQ(f.money(u"SELECT cTotalPayment FROM Customers WHERE cID = 'ann'"_s), Currency::fromRaw(1));
    EXPECT_EQ(f.scalar(u"SELECT cNote FROM Customers WHERE cID = 'ann'"_s), Variant(u"a & b"_s));
    EXPECT_EQ(f.scalar(u"SELECT cIsLocal || '|' || ifnull(cPassword, 'none') || '|' || cSynchID || '|'"
                       " || cActivationDate || '|' || cCredit FROM Customers WHERE cID = 'zed'"_s),
              Variant(u"0|none|0|2024-03-02 09:15:00|15000"_s));
}

TEST(CustomerPull, ACustomerWhoseOwnDataCannotBeTakenIsLeftOutAndTheOthersAreWritten)
{
    struct Case {
        const char* name;
        QString element;
        std::optional<QString> text; // nullopt: the element is left out
        QString logged;              // what the one line says of the customer
    };
    const Case cases[] = {
        {"Flag", u"Enabled"_s, u"maybe"_s, u"Customer \"c2\" from the central server was left out: Enabled \"maybe\""
                                           " is not a flag"_s},
        {"Number", u"Credit"_s, u"lots"_s, u"Credit \"lots\""_s},
        {"Date", u"ActivationDate"_s, u"someday"_s, u"ActivationDate \"someday\""_s},
        {"EmptyDate", u"GenerationDate"_s, QString(), u"GenerationDate \"\""_s},
        {"Width16", u"Type"_s, u"40000"_s, u"Type \"40000\""_s},
        {"Width32", u"PointsExpDays"_s, u"3000000000"_s, u"PointsExpDays \"3000000000\""_s},
        {"Missing", u"City"_s, std::nullopt, u"Customer \"c2\" from the central server was left out: the element"
                                             " City is missing"_s},
        {"NoID", u"ID"_s, std::nullopt, u"Customer number 2 of the reply from the central server was left out:"
                                        " the element ID is missing"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PullFixture f;
        f.counters->SetSynchID(u"CSCSID"_s, 12);
        QList<Customer> batch = customers(3);
        if (c.text)
            batch[1][c.element] = *c.text;
        else
            batch[1].remove(c.element);
        f.central.answer(Pull, {200, reply(900, batch)});
        ASSERT_TRUE(f.pullOnce(0));

        EXPECT_EQ(f.scalar(u"SELECT group_concat(cID, ',') FROM (SELECT cID FROM Customers ORDER BY cID)"_s),
                  Variant(u"c1,c3"_s));
        EXPECT_EQ(f.position(), 900);
        ASSERT_EQ(f.store.log.size(), 1);
        EXPECT_TRUE(f.store.log.front().text.contains(c.logged)) << f.store.log.front().text.toStdString();
    }
}

// A reply with the ids written as the central server may write them: "&#1;"
// stands for a control character the writer would otherwise leave out.
QByteArray replyReferencing(std::int32_t synchID, const QList<Customer>& customers)
{
    return reply(synchID, customers).replace("&amp;#", "&#");
}

// A new customer whose id a workstation could not carry, or that would look
// like another, is left out and logged; a customer of such an id already
// stored goes on being updated. (XML cannot carry NUL: a reference to it
// ends the text there.)
TEST(CustomerPull, ANewCustomerWhoseIdCannotBeStoredIsLeftOutAndTheOthersAreWritten)
{
    const struct {
        QString sent;   // as the reply writes it
        QString id;     // as it is read
        bool taken;
    } cases[] = {
        {u"a|b"_s, u"a|b"_s, false},
        {u"evil||0|0|00:00|0|0|0.00|0"_s, u"evil||0|0|00:00|0|0|0.00|0"_s, false},
        {u"x&#1;y"_s, u"x\u0001y"_s, false},
        {u"x&#x85;y"_s, u"x\u0085y"_s, false},
        {QString(), QString(), false},
        {u"&#32;&#32;&#32;"_s, u"   "_s, false},
        {u" pad"_s, u" pad"_s, false},
        {u"pad "_s, u"pad "_s, false},
        {u"pad&#x200B;"_s, u"pad\u200B"_s, false},
        {u"&#x2800;"_s, u"\u2800"_s, false},
        {u"Ελένη"_s, u"Ελένη"_s, false},
        {u"ırmak"_s, u"ırmak"_s, false},
        {u"pad"_s, u"pad"_s, true},
        {u"Jürgen"_s, u"Jürgen"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        PullFixture f;
        f.counters->SetSynchID(u"CSCSID"_s, 12);
        QList<Customer> batch = customers(2);
        batch.insert(1, customer(c.sent));
        f.central.answer(Pull, {200, replyReferencing(900, batch)});
        ASSERT_TRUE(f.pullOnce(0));

        EXPECT_EQ(f.customerCount(), c.taken ? 3 : 2);
        EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID IN ('c1', 'c2')"_s), 2);
        EXPECT_EQ(f.position(), 900);
        if (c.taken) {
            EXPECT_TRUE(f.store.log.empty());
            continue;
        }
        ASSERT_EQ(f.store.log.size(), 1);
        EXPECT_TRUE(f.store.log.front().text.contains(u"from the central server was left out: A customer id cannot"_s))
            << f.store.log.front().text.toStdString();
        EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID = '%1'"_s.arg(c.id)), 0);
    }
}

TEST(CustomerPull, ACustomerWhoseIdIsAlreadyStoredIsUpdatedWhateverItHolds)
{
    PullFixture f;
    f.addCustomer(u" pad"_s, 0);
    f.central.answer(Pull, {200, reply(5, {customer(u" pad"_s)})});
    ASSERT_TRUE(f.pullOnce(0));
    EXPECT_EQ(f.scalar(u"SELECT cCity FROM Customers WHERE cID = ' pad'"_s), Variant(u"Oslo"_s));
    EXPECT_EQ(f.customerCount(), 1);
    EXPECT_TRUE(f.store.log.empty());
}

TEST(CustomerPull, AValueTheStoreCannotTakeLeavesItsCustomerOutAndTheRestIsWritten)
{
    struct Case {
        QString element;
        QString text;
        const char* column;
        std::optional<QString> stored; // as the row keeps it; nullopt: the customer is left out
        const char* kind;              // named in the line of one left out
    };
    const Case cases[] = {
        // Amounts: the store's range, as ten-thousandths in 64 bits.
        {u"Credit"_s, u"922337203685477.5807"_s, "cCredit", u"9223372036854775807"_s, ""},
        {u"Credit"_s, u"-922337203685477.5808"_s, "cCredit", u"-9223372036854775808"_s, ""},
        {u"Credit"_s, u"922337203685477.5808"_s, "cCredit", std::nullopt, "an amount"},
        {u"Credit"_s, u"-922337203685477.5809"_s, "cCredit", std::nullopt, "an amount"},
        {u"Credit"_s, u"1e14"_s, "cCredit", u"1000000000000000000"_s, ""},
        {u"Credit"_s, u"1e16"_s, "cCredit", std::nullopt, "an amount"},
        {u"Credit"_s, u"-1e16"_s, "cCredit", std::nullopt, "an amount"},
        {u"TotalBilled"_s, u"1e16"_s, "cTotalAmount", std::nullopt, "an amount"},
        {u"TotalPayment"_s, u"-1e16"_s, "cTotalPayment", std::nullopt, "an amount"},
        {u"LoyaltyCredit"_s, u"1e16"_s, "cLoyaltyCredit", std::nullopt, "an amount"},
        // Whole numbers: rounded half to even, then their width.
        {u"Type"_s, u"32767"_s, "cType", u"32767"_s, ""},
        {u"Type"_s, u"-32768.5"_s, "cType", u"-32768"_s, ""},
        {u"Type"_s, u"32768"_s, "cType", std::nullopt, "a 16-bit whole number"},
        {u"Type"_s, u"32767.5"_s, "cType", std::nullopt, "a 16-bit whole number"},
        {u"Type"_s, u"-32769"_s, "cType", std::nullopt, "a 16-bit whole number"},
        {u"ExpirationDays"_s, u"32768"_s, "cExpirationDays", std::nullopt, "a 16-bit whole number"},
        {u"PointsExpDays"_s, u"2147483647"_s, "cPointsExpDays", u"2147483647"_s, ""},
        {u"PointsExpDays"_s, u"-2147483648"_s, "cPointsExpDays", u"-2147483648"_s, ""},
        {u"PointsExpDays"_s, u"2147483648"_s, "cPointsExpDays", std::nullopt, "a 32-bit whole number"},
        {u"PointsExpDays"_s, u"-2147483649"_s, "cPointsExpDays", std::nullopt, "a 32-bit whole number"},
        // Points are any finite number; dates have four-digit years; any number is a flag.
        {u"AwardedPoints"_s, u"1e300"_s, "cAwardedPoints", u"1.0e+300"_s, ""},
        {u"AwardedPoints"_s, u"1e400"_s, "cAwardedPoints", std::nullopt, "a number"},
        {u"GenerationDate"_s, u"9999-12-31"_s, "cGenerationDate", u"9999-12-31 00:00:00"_s, ""},
        {u"GenerationDate"_s, u"10000-01-01"_s, "cGenerationDate", std::nullopt, "a date"},
        {u"Enabled"_s, u"1e16"_s, "cEnabled", u"-1"_s, ""},
    };
    PullFixture f;
    f.counters->SetSynchID(u"CSCSID"_s, 12);
    QList<Customer> batch = customers(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Customer edge = customer(u"e"_s + QString::number(i));
        edge[cases[i].element] = cases[i].text;
        batch << edge;
    }
    batch << customer(u"last"_s);
    f.central.answer(Pull, {200, reply(900, batch)});
    ASSERT_TRUE(f.pullOnce(0));

    EXPECT_EQ(f.position(), 900);
    QStringList logged;
    for (const auto& line : f.store.log)
        logged << line.text;
    QStringList leftOut;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString id = u"e"_s + QString::number(i);
        SCOPED_TRACE(id.toStdString() + ' ' + c.element.toStdString() + ' ' + c.text.toStdString());
        const Variant stored = f.scalar(u"SELECT CAST(%1 AS TEXT) FROM Customers WHERE cID = '%2'"_s
                                            .arg(QLatin1String(c.column), id));
        EXPECT_EQ(stored, c.stored ? Variant(*c.stored) : Variant());
        if (!c.stored)
            leftOut << u"Customer \"%1\" from the central server was left out: %2 \"%3\" is not %4"_s.arg(
                id, c.element, c.text, QLatin1String(c.kind));
    }
    ASSERT_EQ(logged.size(), leftOut.size()) << logged.join(u'\n').toStdString();
    for (qsizetype i = 0; i < leftOut.size(); ++i)
        EXPECT_TRUE(logged[i].contains(leftOut[i])) << logged[i].toStdString();
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID IN ('c1', 'c2', 'last')"_s), 3);
}

TEST(CustomerPull, AFullBatchWithACustomerLeftOutStillStartsTheNextPull)
{
    PullFixture f;
    f.counters->SetSynchID(u"CSCSID"_s, 12);
    QList<Customer> batch = customers(50);
    batch[2][u"Enabled"_s] = u"maybe"_s;
    f.central.answer(Pull, {200, reply(900, batch)});
    f.central.answer(Pull, {200, reply(901, customers(1, u"d"_s))});

    ASSERT_TRUE(f.pullOnce(0));
    ASSERT_TRUE(f.settled(2));
    EXPECT_EQ(f.bodyOf(1), u"<Customers><SynchID>900</SynchID></Customers>"_s);
    EXPECT_EQ(f.customerCount(), 50); // 49 of the batch and the one of the next
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID = 'c3'"_s), 0);
    EXPECT_EQ(f.position(), 901);
}

TEST(CustomerPull, ARowTheStoreCannotWriteKeepsTheWholeReplyOutAndThePosition)
{
    struct Case {
        const char* name;
        const char* operation;
        bool known; // the second customer is already at the site
    };
    for (const Case& c : {Case{"NewRow", "INSERT", false}, Case{"KnownRow", "UPDATE", true}}) {
        SCOPED_TRACE(c.name);
        PullFixture f;
        f.counters->SetSynchID(u"CSCSID"_s, 12);
        if (c.known)
            f.addCustomer(u"c2"_s, 0, u", cFirstName"_s, u", 'Ann'"_s);
        ASSERT_TRUE(refuseWrites(*f.db, u"Customers"_s, QString::fromLatin1(c.operation)));
        f.central.answer(Pull, {200, reply(900, customers(3))});
        ASSERT_TRUE(f.pullOnce(0));

        EXPECT_EQ(f.customerCount(), c.known ? 1 : 0);
        EXPECT_EQ(f.scalar(u"SELECT cFirstName FROM Customers WHERE cID = 'c2'"_s),
                  c.known ? Variant(u"Ann"_s) : Variant());
        EXPECT_EQ(f.position(), 12);
        ASSERT_EQ(f.store.log.size(), 1);
        EXPECT_TRUE(f.store.log.front().text.startsWith(u"The customers from the central server were not taken"_s))
            << f.store.log.front().text.toStdString();

        f.central.clearScript();
        ASSERT_TRUE(f.pullOnce(1));
        EXPECT_EQ(f.bodyOf(1), u"<Customers><SynchID>12</SynchID></Customers>"_s);
    }
}

TEST(CustomerPull, APositionThatCannotBeStoredKeepsTheCustomersOutToo)
{
    PullFixture f;
    ASSERT_TRUE(refuseWrites(*f.db, u"RecordsSynchronizationID"_s, u"INSERT"_s));
    f.central.answer(Pull, {200, reply(900, customers(50))});
    ASSERT_TRUE(f.pullOnce(0));
    EXPECT_EQ(f.customerCount(), 0);
    EXPECT_EQ(f.central.requestsFor(Pull).size(), 1);
    ASSERT_EQ(f.store.log.size(), 1);
    EXPECT_TRUE(f.store.log.front().text.contains(u"900"_s)) << f.store.log.front().text.toStdString();
}

struct NotAReply {
    const char* name;
    FakeCentralServer::Answer answer;
};

class RepliesThatAreNoPullReply : public ::testing::TestWithParam<NotAReply> {};

TEST_P(RepliesThatAreNoPullReply, ChangeNothing)
{
    PullFixture f;
    f.counters->SetSynchID(u"CSCSID"_s, 12);
    f.central.answer(Pull, GetParam().answer);
    ASSERT_TRUE(f.pullOnce(0));
    EXPECT_EQ(f.customerCount(), 0);
    EXPECT_EQ(f.position(), 12);
    EXPECT_EQ(f.central.requestsFor(Pull).size(), 1);
}

// A well-formed reply that is larger than any batch may be.
QByteArray oversized()
{
    return "<Customers><SynchID>900</SynchID><RecordsNumber>0</RecordsNumber><Pad>"
           + QByteArray(CentralServerRequest::MaxReplyBytes, 'x') + "</Pad></Customers>";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RepliesThatAreNoPullReply,
    ::testing::Values(
        NotAReply{"HtmlPage", {200, "<html><body><p>Service unavailable</p></body></html>", "text/html"}},
        NotAReply{"Status500", {500, "Internal Server Error", "text/plain"}},
        NotAReply{"Empty", {200, "", "text/xml"}},
        NotAReply{"NoRecordsNumber", {200, "<Customers><SynchID>900</SynchID></Customers>"}},
        NotAReply{"OverTheLimit", {200, oversized()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomerPull, ACentralServerThatNeverAnswersTimesOutAndTheNextPullGoesOut)
{
    PullFixture f;
    RegistryModule::SaveRegSetting(u"MultiSite"_s, u"TimeoutSeconds"_s, u"1"_s);
    FakeCentralServer::Answer silent;
    silent.hold = true;
    f.central.answer(Pull, silent);
    f.central.answer(Pull, {200, reply(4, customers(1))});

    ASSERT_TRUE(f.pullOnce(0));
    EXPECT_EQ(f.position(), 0);
    ASSERT_TRUE(f.pullOnce(1));
    EXPECT_EQ(f.position(), 4);
}

TEST(CustomerPull, ANewPullDropsTheOneStillOutstanding)
{
    PullFixture f;
    FakeCentralServer::Answer silent;
    silent.hold = true;
    f.central.answer(Pull, silent);
    f.central.answer(Pull, {200, reply(4, customers(1))});

    f.pull().RequestCustomerAccounts();
    ASSERT_TRUE(f.central.waitForRequests(Pull, 1));
    ASSERT_TRUE(f.pullOnce(1));
    EXPECT_EQ(f.position(), 4);
    EXPECT_TRUE(runEventsUntil([&] { return f.central.heldConnections() == 0; }));
}

} // namespace
} // namespace ov::test
