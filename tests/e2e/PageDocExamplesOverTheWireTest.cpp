// The page examples of docs/console-pages.md that a cafe's author writes
// reports and changes from, run as written by the real server over loopback:
// a change over many rows that is ended halfway and a rerun finishes, a
// text put into a statement, money in the tables and a shift report. Each
// answers what the text around it says, over the rows that text names. And a
// page reaches none of the server's own files beside the database.
#include "common/rpc/ObjectClient.h"
#include "server/datastore/Connection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

QStringList docLines()
{
    QFile file(QStringLiteral(OV_DOCS "/console-pages.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The code block (lines indented by four blanks) that follows line `at`, blank lines before it passed over.
QString blockAfter(const QStringList& lines, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    QStringList block;
    for (; i < lines.size() && (lines[i].startsWith(u"    "_s) || lines[i].isEmpty()); ++i)
        block << lines[i].mid(4);
    while (!block.isEmpty() && block.last().isEmpty())
        block.removeLast();
    return block.join(u'\n') + u'\n';
}

// The page the docs give after the line "`html/<name>`:".
QString docPage(const QString& name)
{
    const QStringList lines = docLines();
    const qsizetype at = lines.indexOf(u"`html/"_s + name + u"`:"_s);
    return at < 0 ? QString() : blockAfter(lines, at);
}

// The first code block after the first line holding `marker`.
QString blockAfterLineWith(const QString& marker)
{
    const QStringList lines = docLines();
    qsizetype i = 0;
    while (i < lines.size() && !lines[i].contains(marker))
        ++i;
    while (i < lines.size() && !lines[i].startsWith(u"    "_s))
        ++i;
    return i < lines.size() ? blockAfter(lines, i - 1) : QString();
}

// What the docs say a page answers: the code span after `marker`, the text
// read on over line ends.
QString spanAfter(const QString& marker)
{
    const QString text = docLines().join(u' ');
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype open = text.indexOf(u'`', at + marker.size());
    const qsizetype close = text.indexOf(u'`', open + 1);
    return open < 0 || close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

class PageDocExamplesOverTheWire : public ::testing::Test {
protected:
    PageDocExamplesOverTheWire() : server(QStringLiteral(OV_SERVER_PROGRAM)) {}

    void SetUp() override
    {
        // In the console's folder, which the server's own machine reaches without a login.
        ASSERT_TRUE(QDir().mkpath(server.file(u"html/ovm"_s)));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
    }

    void writePage(const QString& name, const QString& text)
    {
        ASSERT_FALSE(text.trimmed().isEmpty()) << name.toStdString() << ": the docs give no such page";
        QFile file(server.file(u"html/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    test::HttpReply get(const QByteArray& target)
    {
        const auto reply = RawHttpClient::exchange(server.httpPort(), "GET", target, {}, {});
        EXPECT_TRUE(reply) << target.toStdString();
        return reply.value_or(test::HttpReply{});
    }

    QString count(const QString& sql) const { return server.rows(sql).value(0); }

    // The docs' page `name` (below html/) answers the code span after `marker`.
    void expectAnswersAsTheDocsSay(const QString& name, const QString& marker)
    {
        writePage(name, docPage(name));
        const QString answer = spanAfter(marker);
        ASSERT_FALSE(answer.isEmpty()) << marker.toStdString();
        const test::HttpReply reply = get((u"/"_s + name).toUtf8());
        ASSERT_EQ(reply.status, 200) << server.output().toStdString();
        EXPECT_EQ(QString::fromUtf8(reply.body).trimmed(), answer.trimmed());
    }

    test::ServerUnderTest server;
};

// 5,000 customers, four in five loyalty members, each with as many points as
// its rowid; the part of rows 2,001 to 3,000 holds the write lock without end
// the first time (a trigger that never ends on one of its rows), so the page
// is ended there once the server waits to write. The page run again finishes
// the change, and a third run changes nothing: every member has the points
// once, nobody else any.
TEST_F(PageDocExamplesOverTheWire, AChangeOverManyRowsEndedHalfwayIsFinishedByARerunWithNothingTwice)
{
    ASSERT_TRUE(server.runSql(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO Customers (cID, cLoyaltyMember, cAwardedPoints) "
        "SELECT printf('c%05d', i), CASE WHEN i % 5 = 0 THEN 0 ELSE -1 END, i FROM n;"
        "CREATE TRIGGER held BEFORE UPDATE ON Customers WHEN NEW.cID = 'c02501' "
        "BEGIN SELECT count(*) FROM Customers a, Customers b, Customers c; END;"_s));
    writePage(u"ovm/points.asp"_s, docPage(u"ovm/points.asp"_s));
    const QString marked = u"SELECT COUNT(*) FROM Customers WHERE cVI = 202603"_s;
    // A row marked but no member, marked without its points once, or unmarked with points changed.
    const QString wrong = u"SELECT COUNT(*) FROM Customers WHERE (cVI IS NOT NULL AND cLoyaltyMember = 0) "
                          "OR (cVI = 202603 AND cAwardedPoints <> rowid + 510) "
                          "OR (cVI IS NULL AND cAwardedPoints <> rowid)"_s;

    RawHttpClient page(server.httpPort());
    ASSERT_TRUE(page.connectToServer());
    page.send("GET", "/ovm/points.asp");
    // The first two parts are in and the third holds the lock.
    const ConnectionPtr probe = Connection::create();
    ASSERT_TRUE(probe->open(server.file(u"ov2004.mdb"_s)));
    probe->setBusyTimeout(0);
    const auto lockHeld = [&] {
        if (!probe->executeScript(u"BEGIN IMMEDIATE"_s))
            return true;
        probe->executeScript(u"ROLLBACK"_s);
        return false;
    };
    ASSERT_TRUE(test::runEventsUntil([&] { return count(marked) == u"1600"_s && lockHeld(); }, 60000));
    probe->close();
    // The server's own write waits for the page's lock: the page is ended.
    rpc::ObjectClient client;
    ASSERT_TRUE(client.connectToServer(server.socketPath(), server.accessCode()));
    const DispatchResult connection = client.create(u"OVServer2004.OVConnection"_s);
    ASSERT_TRUE(connection.ok());
    const DispatchResult store = connection.value().asObject()->call(u"OVDatabase"_s);
    ASSERT_TRUE(store.ok() && store.value().isObject());
    ASSERT_TRUE(store.value().asObject()->call(u"WriteLog"_s, {Variant(u"test"_s), Variant(u"server wrote"_s)}).ok());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM EventLog WHERE elEvent = 'server wrote'"_s), u"1"_s);

    const auto stopped = page.reply(60000);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, 500);
    EXPECT_TRUE(stopped->body.contains("write lock")) << stopped->body.constData();
    EXPECT_EQ(count(marked), u"1600"_s) << "the first two parts, and only they";
    EXPECT_EQ(count(marked + u" AND rowid > 2000"_s), u"0"_s);
    EXPECT_EQ(count(wrong), u"0"_s);

    ASSERT_TRUE(server.runSql(u"DROP TRIGGER held"_s));
    for (const char* run : {"again", "once more"}) {
        const test::HttpReply finished = get("/ovm/points.asp");
        EXPECT_EQ(finished.status, 200) << run << ": " << server.output().toStdString();
        EXPECT_TRUE(finished.body.contains("Every loyalty member has the points of 2026-03.")) << run;
        EXPECT_EQ(count(marked), u"4000"_s) << run;
        EXPECT_EQ(count(wrong), u"0"_s) << run;
    }
}

// The docs' DELETE in parts removes every old line and no other.
TEST_F(PageDocExamplesOverTheWire, TheDeleteInPartsRemovesTheOldLinesOnly)
{
    ASSERT_TRUE(server.runSql(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
        "INSERT INTO EventLog (elEvent, elTime) SELECT 'old', '2025-12-31 23:59:59' FROM n;"
        "INSERT INTO EventLog (elEvent, elTime) VALUES ('new', '2026-01-01 00:00:00'), ('new', '2026-02-01 08:00:00');"_s));
    writePage(u"ovm/purge.asp"_s, u"<%\n"_s + blockAfterLineWith(u"The parts of a `DELETE`"_s) + u"%>done"_s);
    const test::HttpReply reply = get("/ovm/purge.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    EXPECT_EQ(server.rows(u"SELECT elEvent, COUNT(*) FROM EventLog WHERE elEvent IN ('old', 'new') GROUP BY elEvent"_s),
              QStringList{u"new|2"_s});
}

// A name with a quote goes into the statement as a parameter's value: the
// search finds both O'Neils, and the note with its own quotes is theirs.
TEST_F(PageDocExamplesOverTheWire, ATextInAStatementIsAParametersValue)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO Customers (cID, cLastName) VALUES ('oneil', 'O''Neil'), "
                              "('sean', 'O''Neil'), ('neil', 'Neil')"_s));
    expectAnswersAsTheDocsSay(u"ovm/customers.asp"_s, u"Neil, it answers"_s);
    EXPECT_EQ(server.rows(u"SELECT cID || ':' || IFNULL(cNote, '') FROM Customers ORDER BY cID"_s),
              QStringList({u"neil:"_s, u"oneil:asked for O'Neil's receipt"_s, u"sean:asked for O'Neil's receipt"_s}));
}

// The search by the start of a name matches the typed text as typed: its
// `%` is no wildcard.
TEST_F(PageDocExamplesOverTheWire, ASearchByTheStartOfANameMatchesTheTypedTextItself)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO Customers (cID, cLastName) VALUES ('half', '50% Off'), ('fifty', '50 Off')"_s));
    expectAnswersAsTheDocsSay(u"ovm/search.asp"_s, u"the search answers"_s);
}

// The attach example answers the server's own refusal, word for word.
TEST_F(PageDocExamplesOverTheWire, TheAttachExampleAnswersTheServersOwnText)
{
    writePage(u"ovm/attach.asp"_s, docPage(u"ovm/attach.asp"_s));
    const test::HttpReply reply = get("/ovm/attach.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    const QStringList lines = docLines();
    const qsizetype at = lines.indexOf(u"`html/ovm/attach.asp`:"_s);
    ASSERT_GE(at, 0);
    qsizetype i = at + 1;
    while (i < lines.size() && !lines[i].startsWith(u"answers `"_s))
        ++i;
    ASSERT_LT(i, lines.size());
    const QString said = lines[i].mid(9, lines[i].lastIndexOf(u'`') - 9);
    EXPECT_EQ(QString::fromUtf8(reply.body).trimmed(), said);
}

// Each statement of the table on letter case has the value its row gives.
TEST_F(PageDocExamplesOverTheWire, EachLetterCaseStatementHasItsValue)
{
    const QStringList lines = docLines();
    static const QRegularExpression row(uR"(^\| `(SELECT [^`]*)` \| `([^`]*)` \|$)"_s);
    int rows = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        ++rows;
        EXPECT_EQ(server.rows(match.captured(1)), QStringList{match.captured(2)}) << line.toStdString();
    }
    EXPECT_GE(rows, 5);
}

// The option example works on a new database, which holds no row of the
// option, and again on one that holds it.
TEST_F(PageDocExamplesOverTheWire, TheOptionExampleSetsTheOptionOnANewDatabase)
{
    ASSERT_TRUE(server.runSql(u"DELETE FROM Options WHERE oOptionName = 'LogoffState'"_s));
    writePage(u"ovm/option.asp"_s, u"<%\n"_s + blockAfterLineWith(u"or writes through its own connection:"_s) + u"%>done"_s);
    for (int run = 0; run < 2; ++run) {
        const test::HttpReply reply = get("/ovm/option.asp");
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(server.rows(u"SELECT oOPtion FROM Options WHERE oOptionName = 'LogoffState'"_s), QStringList{u"1"_s});
    }
}

// A statement works on money as stored: a price in currency units fails with
// the number and text the docs give, and the price editor answers what they say.
TEST_F(PageDocExamplesOverTheWire, MoneyInAStatementIsInTenThousandths)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO Services (sID, sDefaultPrice) VALUES ('coffee', 0)"_s));
    const QString statement = spanAfter(u"a statement works on what is stored, so its numbers are ten-thousandths:"_s);
    ASSERT_TRUE(statement.startsWith(u"UPDATE Services SET sDefaultPrice = 2.5"_s)) << statement.toStdString();
    writePage(u"ovm/wrong.asp"_s, u"<% try { Orvane.OVDatabase().cnn.Execute(\"%1\"); } catch (e) { "
                              "Response.Write(e.number + ' ' + e.description); } %>"_s.arg(statement));
    EXPECT_EQ(get("/ovm/wrong.asp").body, "3091 cannot store REAL value in INTEGER column Services.sDefaultPrice");
    EXPECT_EQ(server.rows(u"SELECT sDefaultPrice + 0 FROM Services"_s), QStringList{u"0"_s});

    writePage(u"ovm/price.asp"_s, docPage(u"ovm/price.asp"_s));
    const test::HttpReply reply = get("/ovm/price.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    EXPECT_EQ(QString::fromUtf8(reply.body).trimmed(), spanAfter(u"It answers"_s));
    EXPECT_EQ(server.rows(u"SELECT sDefaultPrice + 0 FROM Services"_s), QStringList{u"27500"_s});
}

// The shift report over the shifts and bills its text names: an open shift
// told by sOpen, the takings of closed stored bills only.
TEST_F(PageDocExamplesOverTheWire, TheShiftReportAnswersWhatItsTextSays)
{
    ASSERT_TRUE(server.runSql(
        u"INSERT INTO Shifts (sID, sNumber, sEmploy, sFrom, sTo, sOpen, sTotalTime) VALUES "
        "(1, 1, 'anna', '2026-03-04 08:00:00', '2026-03-04 16:00:00', 0, 480), "
        "(2, 2, 'carl', '2026-03-04 16:00:00', '2026-03-04 17:15:00', -1, 75);"
        "INSERT INTO Billing (bCustomer, bShift, bIsBill, bOpen, bAmount, bPayment) VALUES "
        "('a', 1, -1, 0, 125000, 125000), ('b', 1, -1, 0, 30000, 30000), ('c', 1, -1, -1, 50000, 0), "
        "('d', 2, -1, 0, 40000, 40000), ('e', 2, 0, -1, 10000, 20000);"_s));
    writePage(u"ovm/shifts.asp"_s, docPage(u"ovm/shifts.asp"_s));
    const QString answer = blockAfterLineWith(u"it answers:"_s);
    ASSERT_FALSE(answer.trimmed().isEmpty());
    const test::HttpReply reply = get("/ovm/shifts.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    EXPECT_EQ(QString::fromUtf8(reply.body).trimmed(), answer.trimmed());
}

// The server's own files, as the running server keeps them, however a page
// names them: GetConnection fails with 14, ATTACH with 23, each saying so.
TEST_F(PageDocExamplesOverTheWire, APageReachesNoneOfTheServersOwnFiles)
{
    ASSERT_TRUE(QFile::link(server.file(u"ov2004.mdb-kept"_s), server.file(u"kept.mdb"_s)));
    const QString names[] = {
        u"ov2004.mdb-wal"_s,    u"ov2004.mdb-shm"_s,    u"ov2004.mdb-kept"_s, u"ov2004.mdb-kept-new"_s,
        u"ov2004.conf"_s,       u"OVServer2004.lock"_s, u"OVServer2004.sock"_s, u"./ov2004.conf"_s,
        u"html/../ov2004.mdb-kept-new"_s, u"kept.mdb"_s,
    };
    QString list;
    for (const QString& name : names) {
        ASSERT_TRUE(QFileInfo(server.file(name)).exists()) << name.toStdString();
        list += u"'"_s + name + u"', "_s;
    }
    writePage(u"ovm/own.asp"_s, u"<%\nvar folder = Server.MapPath('/') + '/..';\n"
                            "var cn = Orvane.GetConnection(folder + '/ov2004.mdb');\n"
                            "[%1].forEach(function (name) {\n"
                            "    try { Orvane.GetConnection(folder + '/' + name); Response.Write('opened\\n'); }\n"
                            "    catch (e) { Response.Write(e.number + ' ' + e.description + '\\n'); }\n"
                            "    try { cn.Execute(\"ATTACH '\" + folder + '/' + name + \"' AS o\"); Response.Write('attached\\n'); }\n"
                            "    catch (e) { Response.Write(e.number + ' ' + e.description + '\\n'); }\n"
                            "});\n%>"_s.arg(list));
    const test::HttpReply reply = get("/ovm/own.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    const QStringList lines = QString::fromUtf8(reply.body).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2 * qsizetype(std::size(names))) << reply.body.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString expected = i % 2 == 0 ? u"14 The file '"_s : u"23 ATTACH is refused: '"_s;
        EXPECT_TRUE(line.startsWith(expected) && line.contains(u"one of the server's own"_s))
            << names[i / 2].toStdString() << ": " << line.toStdString();
    }
}

} // namespace
} // namespace ov
