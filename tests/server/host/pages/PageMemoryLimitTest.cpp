// A page's memory limit counts what the page holds, not the statements it ran
// that gave no rows.
#include "tests/server/host/pages/StorePages.h"

#include "bench/MonthOfBills.h"
#include "common/settings/RegistryModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

class PageMemoryLimit : public test::StorePages {
protected:
    void limitTo(int megabytes)
    {
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"300"_s);
        RegistryModule::SaveRegSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, QString::number(megabytes));
        startEngine();
    }
};

// The default limit (256 MB) takes a page of 25,000 one-row UPDATEs; here
// 3,000 of them, in each form a page writes one, meet an 8 MB limit: under
// 3 KB each, where the default gives every one of the 25,000 10 KB.
TEST_F(PageMemoryLimit, StatementsThatGaveNoRowsAreNotHeldAgainstAPage)
{
    ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO Employees (empID, Password) VALUES ('ann', 'x')"_s));
    limitTo(8);
    const char* forms[] = {
        "cn.Execute(\"UPDATE Employees SET Password = 'p\" + i + \"' WHERE empID = 'ann'\");",
        "db.CreateRecordset(db.CreateCommand(\"UPDATE Employees SET Password = 'q\" + i + \"' WHERE empID = 'ann'\"));",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const QByteArray page = "<% var db = Orvane.OVDatabase(); var cn = db.cnn;\n"
                                "for (var i = 0; i < 3000; ++i) { " + QByteArray(form) + " } %>done";
        EXPECT_EQ(run(u"ovm/points.asp"_s, page), 200) << said;
        EXPECT_EQ(body, "done");
    }
    EXPECT_EQ(db->cnn->execute(u"SELECT Password FROM Employees WHERE empID = 'ann'"_s)->value(0), Variant(u"q2999"_s));
}

// Three month-end reports at once, each over its own 500,000 bills, answer
// under the default limit (256 MB); here over 100,000 bills each under a
// fifth of it. A total, a breakdown and the lines of a table, each reading
// its rows forward as a report does.
TEST_F(PageMemoryLimit, ThreeReportsAtOnceEachAnswerUnderTheLimit)
{
    ASSERT_TRUE(db->cnn->executeScript(bench::monthOfBills(100000)));
    limitTo(52);
    const QByteArray open = "var db = Orvane.OVDatabase(); var rs = db.CreateRecordset(db.CreateCommand(";
    const QByteArray reports[] = {
        open + "'SELECT bAmount, bPayment, bTime FROM Billing ORDER BY bID'));\n"
               "var n = 0, billed = 0, late = 0;\n"
               "while (!rs.EOF) { ++n; billed += rs('bAmount'); if (rs('bTime').getHours() >= 5) ++late; rs.MoveNext(); }\n"
               "Response.Write(n);",
        open + "'SELECT bCustomer, bWsName, bAmount FROM Billing ORDER BY bID'));\n"
               "var sums = {}, n = 0;\n"
               "while (!rs.EOF) { ++n; var k = rs('bCustomer') + '/' + rs('bWsName'); sums[k] = (sums[k] || 0) + rs('bAmount');"
               " rs.MoveNext(); }\n"
               "Response.Write(n);",
        open + "'SELECT bID, bCustomer, bWsName, bAmount FROM Billing ORDER BY bID'));\n"
               "var n = 0;\n"
               "while (!rs.EOF) { ++n; Response.Write('<tr><td>' + rs('bID') + '</td><td>' + rs('bCustomer') + '</td><td>'"
               " + rs('bWsName') + '</td><td>' + rs('bAmount') + '</td></tr>\\n'); rs.MoveNext(); }\n"
               "Response.Write(n);",
    };
    testing::internal::CaptureStderr();
    std::vector<WebResponsePtr> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(start(u"ovm/report%1.asp"_s.arg(i), "<% " + reports[i] + " %>"));
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return std::all_of(answers.begin(), answers.end(), [](const WebResponsePtr& a) { return a->isEnded(); }); },
        PageWaitMs));
    said = testing::internal::GetCapturedStderr();
    for (const WebResponsePtr& answer : answers) {
        EXPECT_EQ(answer->status(), 200) << said;
        EXPECT_TRUE(answer->body().endsWith("100000")) << answer->body().right(40).toStdString();
    }
}

// A report that builds its table the usual other way, its lines pushed to
// an array and written joined at the end, answers over 100,000 bills under
// the default limit: the garbage of its lines is collected before it could
// be stopped for it.
TEST_F(PageMemoryLimit, ATableJoinedAtTheEndAnswersUnderTheDefaultLimit)
{
    ASSERT_TRUE(db->cnn->executeScript(bench::monthOfBills(100000)));
    limitTo(256);
    const QByteArray page =
        "<% var db = Orvane.OVDatabase();\n"
        "var rs = db.CreateRecordset(db.CreateCommand('SELECT bID, bCustomer, bWsName, bTime, bAmount, bPayment FROM Billing ORDER BY bID'));\n"
        "var lines = ['<table>'];\n"
        "while (!rs.EOF) {\n"
        "  lines.push('<tr><td>' + rs.Fields('bID').Value + '</td><td>' + Server.HTMLEncode(rs.Fields('bCustomer').Value + ' & co')"
        " + '</td><td>' + Server.HTMLEncode(rs.Fields('bWsName').Value) + '</td><td>' + rs.Fields('bTime').Value.getDate()"
        " + '</td><td>' + Math.round(rs.Fields('bAmount').Value * 10000) + '</td><td>' + rs.Fields('bPayment').Value + '</td></tr>');\n"
        "  rs.MoveNext();\n"
        "}\n"
        "lines.push('</table>');\n"
        "Response.Write(lines.join('\\n')); %>";
    EXPECT_EQ(run(u"ovm/joined.asp"_s, page), 200) << said;
    EXPECT_TRUE(body.endsWith("</table>"));
    EXPECT_EQ(body.count("<tr>"), 100000);
}

} // namespace
} // namespace ov
