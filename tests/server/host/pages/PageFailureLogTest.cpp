// Every failing page is in the event log with its page, line and reason, and
// a page failing at every request cannot flood the log: a few lines a minute
// for each page, then one line counting the rest.
#include "server/host/pages/workers/PageFailureLog.h"

#include "tests/server/host/pages/StorePages.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Reason = PageFailureLog::Reason;

// The _s suffix works on literals only, so the table's char pointers are converted here at run
// time.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs the log on a clock that moves only when a test adds to now, so the minute's edges are
// tested exactly and without waiting.
class PageFailureLogBound : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point now{};
    // The lambda holds this, not a copy of the time, so the log sees each later change of now.
    PageFailureLog log{[this] { return now; }};

    // Reports the same page repeatedly and gathers whatever lines each report gives back, which
    // may be none, one, or a count followed by the failure. The error number restarts at 0 with
    // each call, so it shows which failures of that call were written.
    QStringList fail(const QString& page, int times)
    {
        QStringList lines;
        for (int i = 0; i < times; ++i)
            lines << log.report(page, Reason::UncaughtError, page + u":3"_s, u"Error: %1"_s.arg(i));
        return lines;
    }
};

TEST_F(PageFailureLogBound, AFewLinesAMinuteForEachPageThenOneCountOfTheRest)
{
    // Of these 8 failures, Error: 0 to Error: 4 are written and 3 are only counted.
    const QStringList first = fail(u"/a.asp"_s, 8);
    ASSERT_EQ(first.size(), PageFailureLog::LinesPerMinute);
    EXPECT_EQ(first.front(), u"The page /a.asp failed at /a.asp:3 (an uncaught error): Error: 0"_s);
    EXPECT_EQ(first.back(), u"The page /a.asp failed at /a.asp:3 (an uncaught error): Error: 4"_s);
    // Another page has lines of its own.
    EXPECT_EQ(fail(u"/b.asp"_s, 1).size(), 1);

    now += 59s;
    EXPECT_TRUE(log.due().isEmpty()) << "the minute is not over";
    // Still within the first minute, so this failure is withheld too and raises the count from 3
    // to 4.
    EXPECT_TRUE(fail(u"/a.asp"_s, 1).isEmpty());
    // Exactly 60 seconds after the first failure the minute counts as over.
    now += 1s;
    // Only /a.asp gives a line: the single failure of /b.asp was written, so nothing is left to
    // count for it.
    const QStringList counted = log.due();
    ASSERT_EQ(counted.size(), 1) << counted.join(u'\n').toStdString();
    EXPECT_EQ(counted.front(),
              u"The page /a.asp failed 4 more time(s) within a minute of its first failure; those were counted, not written one by one."_s);
    EXPECT_TRUE(log.due().isEmpty()) << "each count once";
    EXPECT_EQ(fail(u"/a.asp"_s, 1).size(), 1) << "a new minute";
}

// A failure after the minute is over brings its page's count first, should
// the count not have been asked for since.
TEST_F(PageFailureLogBound, AFailureAfterTheMinuteWritesTheCountBeforeItself)
{
    fail(u"/a.asp"_s, 6);
    now += 61s;
    // due() is deliberately not called first, so the report itself has to bring the count of 1
    // left from the 6 failures.
    const QStringList lines = fail(u"/a.asp"_s, 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(u"failed 1 more time(s)"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"Error: 0"_s)) << lines[1].toStdString();
    // The failure just written opened the new minute and used one of its lines, so 4 of these 10
    // get through.
    EXPECT_EQ(fail(u"/a.asp"_s, 10).size(), PageFailureLog::LinesPerMinute - 1);
}

// At the stop every count not yet written comes, its minute over or not;
// a page without a count has no line.
TEST_F(PageFailureLogBound, TheStopTakesEveryCountLeft)
{
    // Five are written and 2 counted, while both failures of /b.asp below fit within its own
    // limit.
    fail(u"/a.asp"_s, 7);
    fail(u"/b.asp"_s, 2);
    now += 10s;
    EXPECT_TRUE(log.due().isEmpty());
    const QStringList left = log.remaining();
    ASSERT_EQ(left.size(), 1) << left.join(u'\n').toStdString();
    EXPECT_TRUE(left.front().startsWith(u"The page /a.asp failed 2 more time(s)"_s)) << left.front().toStdString();
    EXPECT_TRUE(log.remaining().isEmpty()) << "each count once";
}

using PageFailuresInTheEventLog = test::StorePages;

TEST_F(PageFailuresInTheEventLog, EachFailureIsWrittenWithItsPageLineAndReason)
{
    // A script expression, not the pattern itself: the page builds the 100000 nested groups when
    // it runs, which keeps its source short.
    const QByteArray deepPattern = "'('.repeat(100000) + ')'.repeat(100000)";
    const struct {
        const char* page;
        QByteArray source;
        const char* line; // the start of its line in the event log
        const char* cause;
    } cases[] = {
        {"ovm/syntax.asp", "<%\nvar a = ;\n%>", "The page /ovm/syntax.asp failed at /ovm/syntax.asp:2 (its text cannot be run)",
         "SyntaxError"},
        {"ovm/include.asp", "<!-- #include file=\"../../secret.txt\" -->", "The page /ovm/include.asp failed (its text cannot be run)",
         "include"},
        {"ovm/thrown.asp", "text\n<%\nthrow new Error('gone wrong');\n%>",
         "The page /ovm/thrown.asp failed at /ovm/thrown.asp:3 (an uncaught error)", "Error: gone wrong"},
        {"ovm/member.asp", "<%\n\nOrvane.Nothing();\n%>", "The page /ovm/member.asp failed at /ovm/member.asp:3 (an uncaught error)",
         "(number 438)"},
        {"ovm/begin.asp", "<%\nvar db = Orvane.OVDatabase();\nvar rs = db.CreateRecordset(db.CreateCommand('BEGIN'));\nif (rs.EOF) {}\n%>",
         "The page /ovm/begin.asp failed at /ovm/begin.asp:4 (an uncaught error)", "(number 3714)"},
        {"ovm/refused.asp", "<% try { new RegExp(" + deepPattern + "); } catch (e) { } %>",
         "The page /ovm/refused.asp failed at /ovm/refused.asp:1 (a refusal)", "regular expression nests"},
        {"ovm/output.asp", "<% var s = new Array(1024 * 1024 + 1).join('x'); for (;;) Response.Write(s); %>",
         "The page /ovm/output.asp failed at /ovm/output.asp", "more than the output limit"}, // no line: stopped from outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(run(q(c.page), c.source), 500);
        // Filtering by page leaves out the lines of other cases; the space after the name ends the
        // match there.
        const QStringList lines = eventLog().filter(u"The page /"_s + q(c.page) + u' ');
        ASSERT_EQ(lines.size(), 1) << eventLog().join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(q(c.line))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(q(c.cause))) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(folder.file(u"html"_s))) << "paths from the web root: " << lines[0].toStdString();
    }
    // The table's start for this page stops before the reason, so the reason is checked here.
    EXPECT_TRUE(eventLog().filter(u"/ovm/output.asp"_s).front().contains(u"(a limit)"_s));
    EXPECT_EQ(run(u"ovm/fine.asp"_s, "<%= 'fine' %>"), 200);
    EXPECT_TRUE(eventLog().filter(u"fine.asp"_s).isEmpty());
}

TEST_F(PageFailuresInTheEventLog, APageFailingAtEveryRequestHasAFewLinesAMinute)
{
    // The bound is on the log only: all 15 requests are still answered with 500.
    for (int i = 0; i < 3 * PageFailureLog::LinesPerMinute; ++i)
        EXPECT_EQ(run(u"ovm/always.asp"_s, "<% throw new Error('always'); %>"), 500);
    // Holds only while all the requests fall within one minute of the first failure.
    EXPECT_EQ(eventLog().filter(u"/ovm/always.asp"_s).size(), PageFailureLog::LinesPerMinute);
}

} // namespace
} // namespace ov
