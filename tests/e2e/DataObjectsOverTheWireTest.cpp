// The data objects of the pages, run by the real server over loopback: a
// page's own connection writes when it is told to, and the objects behave as
// docs/console-pages.md says (the page's output is held against the tables
// read from that file).
#include "tests/support/PageMemberRows.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"
#include "tests/support/WebRootFixture.h"

#include "server/datastore/Connection.h"

#include <QDir>
#include <QScopeGuard>
#include <QUrl>
#include <QFile>
#include <QTemporaryDir>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

const QString Docs = QStringLiteral(OV_DOCS "/console-pages.md");

// How a page shows a value: its kind and value, a Date by its local parts.
constexpr const char* ShownValue = R"js(
function two(n) { return (n < 10 ? '0' : '') + n; }
function shown(v) {
    if (v === null) return 'null';
    if (v instanceof Date)
        return 'Date ' + v.getFullYear() + '-' + two(v.getMonth() + 1) + '-' + two(v.getDate()) + ' '
            + two(v.getHours()) + ':' + two(v.getMinutes()) + ':' + two(v.getSeconds());
    return typeof v + ' ' + v;
}
)js";

// The codes the data layer gives itself; any other failure is the engine's own.
const QList<int> LayerCodes = {6, 13, 438, 3021, 3219, 3251, 3265, 3704, 3712, 3713, 3714, 3716, 3720, -2147217864, -2147217904};

class DataObjectsOverTheWire : public ::testing::Test {
protected:
    DataObjectsOverTheWire() : server(QStringLiteral(OV_SERVER_PROGRAM)) {}

    void SetUp() override
    {
        test::WebRootFixture::copyTree(QStringLiteral(OV_PAGE_FIXTURES), server.file(u"html/asp"_s));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_NE(server.httpPort(), 0);
    }

    test::HttpReply get(const QByteArray& target)
    {
        const auto reply = RawHttpClient::exchange(server.httpPort(), "GET", target, {}, {});
        EXPECT_TRUE(reply) << target.toStdString();
        return reply.value_or(test::HttpReply{});
    }

    void writePage(const QString& name, const QByteArray& text)
    {
        QFile file(server.file(u"html/asp/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    test::ServerUnderTest server;
};

// A file GetConnection cannot open fails the call itself, with the reason,
// not the page's first statement with 3704.
TEST_F(DataObjectsOverTheWire, AConnectionThatCannotOpenFailsAtOnceWithItsReason)
{
    // Another program holds the whole file while it writes.
    sqlite3* holder = nullptr;
    const QByteArray locked = QFile::encodeName(server.file(u"locked.mdb"_s));
    ASSERT_EQ(sqlite3_open(locked.constData(), &holder), SQLITE_OK);
    const auto closeHolder = qScopeGuard([holder] { sqlite3_close(holder); });
    ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(u"other.mdb"_s);
    ASSERT_TRUE(QFile::copy(server.file(u"ov2004.mdb"_s), outside));
    writePage(u"cannot-open.asp"_s, R"page(<%
function tried(file) {
    try { return 'open ' + Orvane.GetConnection(file).State; }
    catch (e) { return 'fails ' + e.number + ' ' + e.description; }
}
var folder = Server.MapPath('/') + '/..';
%><%= tried(folder + '/ov2004.mdb') %>
<%= tried(folder + '/missing.mdb') %>
<%= tried(Request.QueryString('outside')) %>
<%= tried(folder + '/locked.mdb') %>)page");
    const test::HttpReply reply = get("/asp/cannot-open.asp?outside=" + QUrl::toPercentEncoding(outside));
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    const QStringList lines = QString::fromUtf8(reply.body).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << reply.body.toStdString();
    EXPECT_EQ(lines[0], u"open 1"_s);
    EXPECT_TRUE(lines[1].startsWith(u"fails 14 Could not find file '"_s)) << lines[1].toStdString();
    EXPECT_EQ(lines[2], u"fails 14 The file '%1' is not inside the program folder."_s.arg(outside));
    EXPECT_TRUE(lines[3].startsWith(u"fails 5 "_s) && lines[3].contains(u"database is locked"_s)) << lines[3].toStdString();
}

// A statement run through a page's own connection is done when the call
// returns, whether the page reads anything back or not; its failure throws
// with the engine's number and text.
TEST_F(DataObjectsOverTheWire, APagesConnectionWritesAtOnceAndThrowsWhatFails)
{
    writePage(u"writes.asp"_s, R"page(<%
var cn = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');
var db = Orvane.OVDatabase();
cn.Execute("INSERT INTO Employees (empID, Password) VALUES ('dora', 'd')");
cn.Execute("UPDATE Employees SET Password = 'e' WHERE empID = 'dora'");
var cmd = db.CreateCommand("INSERT INTO Employees (empID, Password) VALUES ('erik', 'x')");
cmd.ActiveConnection = cn;
db.CreateRecordset(cmd);
var failed = 'nothing';
try { cn.Execute("INSERT INTO Employees (empID, Password) VALUES ('dora', 'again')"); }
catch (e) { failed = e.number + ' ' + e.description; }
%><%= failed %>)page");
    const test::HttpReply wrote = get("/asp/writes.asp");
    ASSERT_EQ(wrote.status, 200) << server.output().toStdString();
    const QRegularExpression thrown(u"^(\\d+) .*Employees.*$"_s);
    const QRegularExpressionMatch match = thrown.match(QString::fromUtf8(wrote.body));
    ASSERT_TRUE(match.hasMatch()) << wrote.body.toStdString();
    EXPECT_FALSE(LayerCodes.contains(match.captured(1).toInt())) << "the engine's own number";
    EXPECT_EQ(server.rows(u"SELECT empID || '/' || Password FROM Employees WHERE empID IN ('dora', 'erik') ORDER BY empID"_s),
              QStringList({u"dora/e"_s, u"erik/x"_s}));

    writePage(u"reads.asp"_s, R"page(<%
var cn = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');
var rs = cn.Execute("SELECT empID, Password FROM Employees WHERE empID IN ('dora', 'erik') ORDER BY empID");
var seen = [];
for (; !rs.EOF; rs.MoveNext()) seen.push(rs('empID') + '/' + rs('Password'));
%><%= seen.join(',') %>)page");
    EXPECT_EQ(get("/asp/reads.asp").body, "dora/e,erik/x");
}

// A database file of one table, made outside the server.
bool makeDatabase(const QString& file)
{
    const ConnectionPtr db = Connection::create();
    return db->create(file) && db->executeScript(u"CREATE TABLE t (x); INSERT INTO t VALUES (1)"_s);
}

// Every way a statement opens a file by name stays inside the program folder,
// on the data store's own connection as on a page's: a file outside, a link
// inside that leads outside and a URI name are refused, an existing file
// inside may be attached; Open and ConnectionString keep to the folder too.
TEST_F(DataObjectsOverTheWire, NoStatementOfAConnectionReachesAFileOutsideTheProgramFolder)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString there = QDir(outside.path()).canonicalPath();
    ASSERT_TRUE(makeDatabase(there + u"/existing.db"_s));
    ASSERT_TRUE(makeDatabase(server.file(u"inside.db"_s)));
    ASSERT_TRUE(QFile::link(there + u"/existing.db"_s, server.file(u"link.db"_s)));
    const QString inside = QDir(server.folder()).canonicalPath();

    // Each line: a statement, and how it ends (VACUUM INTO is refused on a page's connection whatever it names).
    const std::pair<QString, const char*> statements[] = {
        {u"ATTACH DATABASE '%1/planted.db' AS planted"_s.arg(there), "fails 23"},
        {u"ATTACH DATABASE '%1/existing.db' AS planted"_s.arg(there), "fails 23"},
        {u"VACUUM INTO '%1/planted.db'"_s.arg(there), "fails 3714"},
        {u"ATTACH DATABASE 'file:%1/planted.db' AS planted"_s.arg(there), "fails 23"},
        {u"ATTACH DATABASE '%1/link.db' AS planted"_s.arg(inside), "fails 23"},
        {u"PRAGMA temp_store_directory = '%1'"_s.arg(there), "fails 23"},
        {u"ATTACH DATABASE '%1/existing.db' || '' AS planted"_s.arg(there), "fails 23"},
        {u"ATTACH DATABASE (SELECT '%1/existing.db') AS planted"_s.arg(there), "fails 23"},
        {u"VACUUM INTO '%1/' || 'planted.db'"_s.arg(there), "fails 3714"},
        {u"ATTACH DATABASE '%1/inside.db' || '' AS kept"_s.arg(inside), "fails 23"},
        {u"ATTACH DATABASE '%1/inside.db' AS kept"_s.arg(inside), "ok"},
        {u"DETACH DATABASE kept"_s, "ok"},
        {u"SELECT COUNT(*) FROM Employees"_s, "ok"},
    };
    QString page = u"<%\nvar lines = [];\n"
                   "function run(name, call) { try { call(); lines.push(name + ': ok'); }"
                   " catch (e) { lines.push(name + ': fails ' + e.number); } }\n"
                   "var connections = { store: Orvane.OVDatabase().cnn,"
                   " own: Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb') };\n"
                   "for (var name in connections) { var cn = connections[name];\n"_s;
    for (const auto& [sql, outcome] : statements)
        page += u"run(name + ' ' + %1, function () { cn.Execute(%1); });\n"_s.arg(u'"' + sql + u'"');
    page += u"run(name + ' Open', function () { cn.Open('%1/existing.db'); });\n"
            "run(name + ' ConnectionString', function () { cn.ConnectionString = '%1/existing.db'; });\n"
            "run(name + ' still', function () { cn.Execute('SELECT COUNT(*) FROM Employees'); });\n"
            "}\n%>"
            "<%= lines.join('\\n') %>"_s.arg(there);
    writePage(u"files.asp"_s, page.toUtf8());
    const test::HttpReply reply = get("/asp/files.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();

    QStringList expected;
    for (const QString& connection : {u"store"_s, u"own"_s}) {
        for (const auto& [sql, outcome] : statements)
            expected << connection + u' ' + sql + u": "_s + QString::fromLatin1(outcome);
        expected << connection + u" Open: fails 14"_s << connection + u" ConnectionString: fails 14"_s
                 << connection + u" still: ok"_s;
    }
    EXPECT_EQ(QString::fromUtf8(reply.body).split(u'\n'), expected);
    EXPECT_EQ(QDir(there).entryList(QDir::Files), QStringList{u"existing.db"_s}) << "nothing written outside";
}

struct DocumentedObject {
    const char* heading;
    const char* name; // as the page's lines name it
};

const DocumentedObject DataObjects[] = {
    {"### A connection", "Connection"},
    {"### A command", "Command"},
    {"### A command's parameters", "Parameters"},
    {"### A parameter", "Parameter"},
    {"### A recordset", "Recordset"},
    {"### A recordset's fields", "Fields"},
    {"### A field", "Field"},
};

// "Object.Member" -> the documented result, for every row of the sections.
QHash<QString, QString> documentedResults()
{
    QHash<QString, QString> results;
    for (const DocumentedObject& object : DataObjects)
        for (const test::PageMemberRow& row : test::pageMemberRows(Docs, QString::fromUtf8(object.heading)))
            for (const QString& member : row.names)
                results.insert(QString::fromLatin1(object.name) + u'.' + member, row.resultText);
    return results;
}

// The value forms table: its first word ("flag", "money", ...) -> what a page reads, as the last column writes it.
QHash<QString, QString> documentedValueForms()
{
    QFile in(Docs);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> forms;
    static const QRegularExpression row(u"^\\| (\\w+)[^|]*\\|[^|]*\\|[^|]*\\| `([^`]+)` \\|$"_s);
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    while (!text.atEnd())
        if (const QRegularExpressionMatch m = row.match(text.readLine()); m.hasMatch())
            forms.insert(m.captured(1), m.captured(2));
    return forms;
}

// What a line's outcome may be, by the row's result: a failure's number is
// named there (or the row says the engine's number), "nothing" gives nothing
// (and only a row that says "empty" may give nothing besides), and "Boolean" a
// Boolean.
QString disagreement(const QString& member, const QString& outcome, const QString& documented)
{
    if (outcome.startsWith(u"fails "_s)) {
        const QString number = outcome.mid(6);
        if (documented.contains(number) || (documented.contains(u"the engine's number"_s) && !LayerCodes.contains(number.toInt())))
            return {};
        return member + u": fails with "_s + number + u", which its row does not name"_s;
    }
    const bool givesNothing = documented.startsWith(u"nothing"_s);
    if ((givesNothing && outcome != u"nothing"_s) || (outcome == u"nothing"_s && !givesNothing && !documented.contains(u"empty"_s)))
        return member + u": gives "_s + outcome + u", its row says "_s + documented;
    if (documented.startsWith(u"Boolean"_s) != outcome.startsWith(u"boolean "_s))
        return member + u": gives "_s + outcome + u", its row says "_s + documented;
    return {};
}

// The rows of a table of the docs whose header line is `header`: each row's
// cells, trimmed, until the table ends.
QList<QStringList> documentedTable(const QString& header)
{
    QFile in(Docs);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    QList<QStringList> rows;
    bool inside = false;
    while (!text.atEnd()) {
        const QString line = text.readLine();
        if (line == header) {
            inside = true;
            text.readLine(); // the separator
            continue;
        }
        if (!inside)
            continue;
        if (!line.startsWith(u'|'))
            break;
        QStringList cells = line.mid(1, line.size() - 2).split(u'|');
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows << cells;
    }
    return rows;
}

QString unquoted(const QString& cell, QChar mark)
{
    return cell.startsWith(mark) && cell.endsWith(mark) ? cell.mid(1, cell.size() - 2) : QString();
}

const QString BillRow = u"INSERT INTO Billing (bID, bCustomer, bOpen, bAmount, bTime) "
                        "VALUES (42, 'Anna', -1, 125000, '2026-03-04 05:06:07');"_s;

// Each result column of the table reads, over the bill of its example, as
// the table's last column says, through a connection's Execute and through
// CreateRecordset alike.
TEST_F(DataObjectsOverTheWire, ComputedColumnsReadAsTheirTableSays)
{
    ASSERT_TRUE(server.runSql(BillRow));
    const QList<QStringList> rows = documentedTable(u"| Result column | Reads as | Seen by a page |"_s);
    ASSERT_GE(rows.size(), 8);
    QString page = QString::fromLatin1(ShownValue) + u"var lines = [];\n"
                   "var db = Orvane.OVDatabase();\n"
                   "var cn = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');\n"_s;
    QStringList expected;
    for (const QStringList& row : rows) {
        const QString column = unquoted(row.value(0), u'`');
        const QString seen = unquoted(row.value(2), u'`');
        ASSERT_FALSE(column.isEmpty() || seen.isEmpty() || column.contains(u'"')) << row.join(u'|').toStdString();
        const QString sql = u"\"SELECT "_s + column + u" FROM Billing WHERE bID = 42\""_s;
        page += u"lines.push(shown(cn.Execute(%1)(0)));\n"
                "lines.push(shown(db.CreateRecordset(db.CreateCommand(%1))(0)));\n"_s.arg(sql);
        expected << column + u": "_s + seen << column + u": "_s + seen;
    }
    page += u"%><%= lines.join('\\n') %>"_s;
    writePage(u"computed.asp"_s, (u"<%\n"_s + page).toUtf8());
    const test::HttpReply reply = get("/asp/computed.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    QStringList got = QString::fromUtf8(reply.body).split(u'\n');
    for (int i = 0; i < got.size() && i < expected.size(); ++i)
        got[i] = expected[i].section(u": "_s, 0, 0) + u": "_s + got[i];
    EXPECT_EQ(got, expected);
}

// A value out of range fails with 6 and the text the table gives for where it
// went: a member's argument, a field, a statement's parameter (which
// CustomerPayment hands back); a text that is no number fails with 13.
TEST_F(DataObjectsOverTheWire, AValueOutOfRangeFailsWithTheTextTheDocsGive)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO CustomerGroups (cgID) VALUES ('Std');"
                              "INSERT INTO Customers (cID, cCredit) VALUES ('ann', 0);"_s));
    const QList<QStringList> rows = documentedTable(u"| Where the value goes | The text of 6 |"_s);
    ASSERT_EQ(rows.size(), 3);
    writePage(u"range.asp"_s, R"page(<%
var lines = [];
function failure(call) { try { call(); return 'nothing'; } catch (e) { return e.number + ' ' + e.description; } }
var hub = Orvane.Workstations(OVAccessCode);
var db = Orvane.OVDatabase();
lines.push(failure(function () { hub.SaveCard('T1', 'pw', 'Std', true, -1, 1e20, 0, 1); }));
var rs = db.CreateRecordset(db.CreateCommand("SELECT cID, cCredit FROM Customers WHERE cID = 'ann'"));
lines.push(failure(function () { rs.Fields('cCredit').Value = 1e20; }));
var text = ref();
lines.push(hub.CustomerPayment('ann', 1e20, text) + ' ' + text.value);
lines.push(failure(function () { rs.Fields('cCredit').Value = 'abc'; }).split(' ')[0]);
lines.push(failure(function () { hub.SaveCard('T1', 'pw', 'Std', true, -1, 'abc', 0, 1); }).split(' ')[0]);
%><%= lines.join('\n') %>)page");
    const test::HttpReply reply = get("/asp/range.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    QStringList expected;
    for (const QStringList& row : rows)
        expected << u"6 "_s + unquoted(row.value(1), u'"');
    expected << u"13"_s << u"13"_s;
    EXPECT_EQ(QString::fromUtf8(reply.body).split(u'\n'), expected);
    EXPECT_EQ(server.rows(u"SELECT COUNT(*) FROM Billing"_s), QStringList{u"0"_s}) << "no payment stored";
}

// What a page does on its connections ends with it, however it ends: the
// statements that would hold the lock or change what later pages see are
// refused with their own numbers, a temporary view of a table's name is the
// page's alone, and no connection of it is left open to keep the database
// from a compaction.
TEST_F(DataObjectsOverTheWire, APageLeavesNothingOnItsConnections)
{
    writePage(u"leave.asp"_s, R"page(<%
var lines = [];
function run(name, call) { try { call(); lines.push(name + ': ok'); } catch (e) { lines.push(name + ': fails ' + e.number); } }
var store = Orvane.OVDatabase().cnn;
var own = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');
run('begin', function () { store.Execute('BEGIN'); });
run('begin immediate', function () { own.Execute('BEGIN IMMEDIATE'); });
run('savepoint', function () { own.Execute('SAVEPOINT s'); });
run('commit', function () { store.Execute('COMMIT'); });
run('locking', function () { store.Execute('PRAGMA locking_mode = EXCLUSIVE'); });
run('query only', function () { own.Execute('PRAGMA query_only = 1'); });
run('journal', function () { own.Execute('PRAGMA journal_mode = DELETE'); });
run('trigger', function () { own.Execute('CREATE TRIGGER t AFTER INSERT ON Billing BEGIN SELECT 1; END'); });
run('temp trigger', function () { store.Execute('CREATE TEMP TRIGGER t AFTER INSERT ON Billing BEGIN SELECT 1; END'); });
run('temp view', function () { store.Execute('CREATE TEMP VIEW Billing AS SELECT 7 AS bID'); });
run('temp table', function () { own.Execute('CREATE TEMP TABLE scratch (a)'); });
run('write', function () { own.Execute("INSERT INTO Employees (empID) VALUES ('left')"); });
if (Request.QueryString('end') == 'throw') throw new Error('ends badly');
%><%= lines.join('\n') %>)page");
    writePage(u"after.asp"_s, R"page(<%
var store = Orvane.OVDatabase().cnn;
var own = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');
var lines = [];
lines.push(store.Execute('SELECT COUNT(*) AS n FROM sqlite_temp_master')('n'));
lines.push(own.Execute('SELECT COUNT(*) AS n FROM sqlite_temp_master')('n'));
lines.push(store.Execute('SELECT COUNT(*) AS n FROM Billing')('n'));
own.Execute("INSERT OR IGNORE INTO Employees (empID) VALUES ('next')");
%><%= lines.join(',') %>)page");
    writePage(u"compact.asp"_s, "<%= Orvane.CompactRepairDatabase() %>");

    const test::HttpReply left = get("/asp/leave.asp");
    ASSERT_EQ(left.status, 200) << server.output().toStdString();
    EXPECT_EQ(QString::fromUtf8(left.body).split(u'\n'),
              QStringList({u"begin: fails 3714"_s, u"begin immediate: fails 3714"_s, u"savepoint: fails 3714"_s,
                           u"commit: fails 3714"_s, u"locking: fails 3716"_s, u"query only: fails 3716"_s,
                           u"journal: fails 3716"_s, u"trigger: fails 3720"_s, u"temp trigger: fails 3720"_s,
                           u"temp view: ok"_s, u"temp table: ok"_s, u"write: ok"_s}));
    EXPECT_EQ(get("/asp/leave.asp?end=throw").status, 500);
    // Whatever worker serves them, the next pages find clean connections.
    for (int page = 0; page < 8; ++page) {
        const test::HttpReply after = get("/asp/after.asp");
        ASSERT_EQ(after.status, 200) << server.output().toStdString();
        EXPECT_EQ(after.body, "0,0,0");
    }
    EXPECT_TRUE(server.runSql(u"INSERT INTO Employees (empID) VALUES ('outside')"_s)) << "no lock left";
    EXPECT_EQ(server.rows(u"SELECT COUNT(*) FROM Employees WHERE empID IN ('left', 'next', 'outside')"_s),
              QStringList{u"3"_s});
    EXPECT_EQ(server.rows(u"SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger'"_s), QStringList{u"0"_s});
    EXPECT_EQ(get("/asp/compact.asp").body, "The database was successfully repaired.");
}

// A value that no field can hold fails with 6, a text that is no value of
// the field's kind with 13, each naming the field, in every kind of field.
// (A page's long write is ended only while the server waits to write:
// PagesInProcessesOverTheWireTest.)
TEST_F(DataObjectsOverTheWire, AFieldTakesOnlyWhatItHolds)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO Customers (cID) VALUES ('ann')"_s));
    writePage(u"bounded.asp"_s, R"page(<%
var lines = [];
var cn = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');
cn.Execute("INSERT INTO EventLog (elEvent) VALUES ('after')");
var db = Orvane.OVDatabase();
var rs = db.CreateRecordset(db.CreateCommand("SELECT * FROM Customers WHERE cID = 'ann'"));
var values = [['new Date(NaN)', new Date(NaN)], ['new Date(1e16)', new Date(1e16)], ['year 10000', new Date(10000, 0, 1)],
              ['Infinity', Infinity], ['-Infinity', -Infinity], ['NaN', NaN], ['text', 'no value']];
var fields = ['cExpirationDate', 'cAwardedPoints', 'cUsedPoints', 'cTotalPayment', 'cCredit', 'cExpirationDays',
              'cType', 'cEnabled'];
for (var f = 0; f < fields.length; ++f)
    for (var v = 0; v < values.length; ++v) {
        try { rs.Fields(fields[f]).Value = values[v][1]; lines.push(fields[f] + ' ' + values[v][0] + ': stored'); }
        catch (e) {
            lines.push(fields[f] + ' ' + values[v][0] + ': ' + e.number
                       + (e.description.indexOf('(field ' + fields[f] + ')') >= 0 ? ' named' : ''));
        }
    }
rs.CancelUpdate();
%><%= lines.join('\n') %>)page");
    const test::HttpReply reply = get("/asp/bounded.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    QStringList expected;
    for (const char* field : {"cExpirationDate", "cAwardedPoints", "cUsedPoints", "cTotalPayment", "cCredit",
                              "cExpirationDays", "cType", "cEnabled"})
        for (const char* value : {"new Date(NaN)", "new Date(1e16)", "year 10000", "Infinity", "-Infinity", "NaN", "text"})
            expected << u"%1 %2: %3 named"_s.arg(QLatin1String(field), QLatin1String(value),
                                                 qstrcmp(value, "text") == 0 ? u"13"_s : u"6"_s);
    EXPECT_EQ(QString::fromUtf8(reply.body).split(u'\n'), expected);
    EXPECT_EQ(server.rows(u"SELECT elEvent, COUNT(*) FROM EventLog WHERE elEvent = 'after' GROUP BY elEvent"_s),
              QStringList{u"after|1"_s});
}

// The first statement of each row of the docs' table of refusals fails on a
// page's own connection with the number and text the row gives.
TEST_F(DataObjectsOverTheWire, AStatementAPageMayNotRunFailsAsTheDocsSay)
{
    const QList<QStringList> rows = documentedTable(u"| Statement | Fails with |"_s);
    ASSERT_EQ(rows.size(), 4);
    QString page = u"<%\nvar cn = Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb');\nvar lines = [];\n"_s;
    QStringList expected;
    for (const QStringList& row : rows) {
        const QString statement = row.value(0).section(u'`', 1, 1);
        const QString failure = row.value(1).section(u'"', 0, 1).remove(u'"');
        ASSERT_FALSE(statement.isEmpty());
        page += u"try { cn.Execute(%1); lines.push('ran'); } catch (e) { lines.push(e.number + ' ' + e.description); }\n"_s
                    .arg(u'"' + statement + u'"');
        expected << failure;
    }
    page += u"%><%= lines.join('\\n') %>"_s;
    writePage(u"refused.asp"_s, page.toUtf8());
    const test::HttpReply reply = get("/asp/refused.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    EXPECT_EQ(QString::fromUtf8(reply.body).split(u'\n'), expected);
}

TEST_F(DataObjectsOverTheWire, TheDataObjectsBehaveAsTheirSectionSays)
{
    ASSERT_TRUE(server.runSql(BillRow));
    const test::HttpReply reply = get("/asp/data-objects.asp");
    ASSERT_EQ(reply.status, 200) << server.output().toStdString();
    const QHash<QString, QString> results = documentedResults();
    const QHash<QString, QString> forms = documentedValueForms();
    ASSERT_FALSE(results.isEmpty());
    ASSERT_EQ(forms.size(), 6);

    QSet<QString> called;
    QHash<QString, QString> values;
    QStringList wrong;
    for (const QString& line : QString::fromUtf8(reply.body).trimmed().split(u'\n')) {
        const QString member = line.section(u": "_s, 0, 0);
        const QString outcome = line.section(u": "_s, 1);
        if (member.startsWith(u"Value "_s)) {
            values.insert(member.mid(6), outcome);
            continue;
        }
        called.insert(member);
        if (!results.contains(member)) {
            if (outcome != u"fails 438"_s)
                wrong << member + u": not in the section, yet it gives "_s + outcome;
            continue;
        }
        if (const QString problem = disagreement(member, outcome, results.value(member)); !problem.isEmpty())
            wrong << problem;
    }
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        if (!called.contains(it.key()))
            wrong << it.key() + u": documented, but the page does not call it"_s;
    EXPECT_EQ(wrong.join(u'\n').toStdString(), "") << reply.body.toStdString();
    EXPECT_EQ(values, forms);
    // The page's writes, each done at once.
    EXPECT_EQ(server.rows(u"SELECT empID || '/' || Password FROM Employees WHERE empID IN ('dora', 'erik')"_s),
              QStringList{u"erik/x"_s});
}

} // namespace
} // namespace ov
