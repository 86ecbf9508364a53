// The data objects of the pages, run by the real server over loopback: a
// page's own connection writes when it is told to, and the objects behave as
// docs/console-pages.md says (the page's output is held against the tables
// read from that file).
#include "tests/support/PageMemberRows.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"
#include "tests/support/WebRootFixture.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

const QString Docs = QStringLiteral(OV_DOCS "/console-pages.md");

// The codes the data layer gives itself; any other failure is the engine's own.
const QList<int> LayerCodes = {6, 13, 438, 3021, 3219, 3251, 3265, 3704, -2147217864, -2147217904};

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

struct DocumentedObject {
    const char* heading;
    const char* name; // as the page's lines name it
};

const DocumentedObject DataObjects[] = {
    {"### A connection", "Connection"},
    {"### A command", "Command"},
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

TEST_F(DataObjectsOverTheWire, TheDataObjectsBehaveAsTheirSectionSays)
{
    ASSERT_TRUE(server.runSql(u"INSERT INTO Billing (bID, bCustomer, bOpen, bAmount, bTime) "
                              "VALUES (42, 'Anna', -1, 125000, '2026-03-04 05:06:07');"_s));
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
