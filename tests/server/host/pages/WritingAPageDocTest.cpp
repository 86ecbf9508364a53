// The examples of docs/console-pages.md, "Writing a page", run by the page
// engine as a page's author copies them: the include example's files answer
// what the page says, each row of the table of dates writes its answer, and
// the page that asks for members answers what the text after it says.
#include "server/host/pages/workers/PageEngine.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// How long a test waits for a page's answer: far beyond any page's time.
constexpr int PageWaitMs = 60000;

// The lines of one "###" section of the page's documentation.
QStringList sectionLines(const QString& heading)
{
    QFile file(QStringLiteral(OV_DOCS "/console-pages.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const qsizetype start = lines.indexOf(heading);
    if (start < 0)
        return {};
    QStringList section;
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(u"## "_s) && !lines[i].startsWith(u"### "_s); ++i)
        section << lines[i];
    return section;
}

// The code block (lines indented by four blanks) after line `at`, blank lines before it passed over.
QString blockAfter(const QStringList& lines, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    QStringList block;
    for (; i < lines.size() && lines[i].startsWith(u"    "_s); ++i)
        block << lines[i].mid(4);
    return block.isEmpty() ? QString() : block.join(u'\n') + u'\n';
}

// A code cell of a table row: "| `<%= x %>` | `answer` |".
QStringList codeCells(const QString& line)
{
    static const QRegularExpression cell(uR"(\|\s*`([^`]*)`\s*(?=\|))"_s);
    QStringList cells;
    for (auto it = cell.globalMatch(line); it.hasNext();)
        cells << it.next().captured(1);
    return cells;
}

class WritingAPageDocTest : public ::testing::Test {
public:
    WritingAPageDocTest()
    {
        test::useQtApplication();
        QDir(folder_.path()).mkpath(u"html"_s);
        host_.setRoot(folder_.file(u"html"_s));
        engine_ = std::make_unique<PageEngine>(host_);
    }

    void write(const QString& relative, const QString& text)
    {
        const QString path = folder_.file(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // The body of the page at `target`, a path below html/.
    QByteArray answer(const QString& target)
    {
        const auto request = std::make_shared<WebRequest>(
            WebRequest::Parts{u"GET"_s, target.toUtf8(), {}, {}, QHostAddress::LocalHost});
        const auto response = std::make_shared<WebResponse>();
        engine_->runPage(QFileInfo(folder_.file(u"html"_s + target)).canonicalFilePath(), request, response);
        EXPECT_TRUE(test::runEventsUntil([&] { return response->isEnded(); }, PageWaitMs));
        EXPECT_EQ(response->status(), 200) << target.toStdString() << ": " << response->body().toStdString();
        return response->body();
    }

private:
    test::TempFolder folder_;
    WebHost host_;
    std::unique_ptr<PageEngine> engine_;
};

TEST_F(WritingAPageDocTest, TheIncludeExampleAnswersWhatItSays)
{
    const QStringList lines = sectionLines(u"### Includes"_s);
    static const QRegularExpression fileLine(uR"(^`(html/[^`]+)`:$)"_s);
    static const QRegularExpression answerLine(uR"(^`(/[^`]+)` answers:$)"_s);
    int files = 0;
    QString target;
    QString expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto file = fileLine.match(lines[i]); file.hasMatch()) {
            write(file.captured(1), blockAfter(lines, i));
            ++files;
        } else if (const auto page = answerLine.match(lines[i]); page.hasMatch()) {
            target = page.captured(1);
            expected = blockAfter(lines, i);
        }
    }
    ASSERT_EQ(files, 2);
    ASSERT_FALSE(target.isEmpty());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QString::fromUtf8(answer(target)).trimmed(), expected.trimmed());
}

// Each row of a section's table, "| `page` | `answer` |", run as a page;
// how many rows there were.
int runTableRows(WritingAPageDocTest& test, const QString& heading)
{
    int rows = 0;
    for (const QString& line : sectionLines(heading)) {
        const QStringList cells = codeCells(line);
        if (cells.size() != 2)
            continue;
        ++rows;
        test.write(u"html/row.asp"_s, cells[0]);
        EXPECT_EQ(QString::fromUtf8(test.answer(u"/row.asp"_s)), cells[1]) << cells[0].toStdString();
    }
    return rows;
}

TEST_F(WritingAPageDocTest, EachDateIsWrittenAsTheTableSays)
{
    EXPECT_GE(runTableRows(*this, u"### Dates in a page's output"_s), 3);
}

TEST_F(WritingAPageDocTest, EachNumberArrayAndObjectIsWrittenAsTheTableSays)
{
    EXPECT_GE(runTableRows(*this, u"### Numbers, arrays and objects in a page's output"_s), 13);
}

TEST_F(WritingAPageDocTest, ThePageAskingForMembersAnswersWhatItSays)
{
    const QStringList lines = sectionLines(u"### Members an object lacks"_s);
    static const QRegularExpression answers(uR"(^answers `([^`]+)`\.$)"_s);
    QString page;
    QString expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (page.isEmpty() && lines[i].startsWith(u"    "_s))
            page = blockAfter(lines, i - 1);
        if (const auto m = answers.match(lines[i]); m.hasMatch())
            expected = m.captured(1);
    }
    ASSERT_FALSE(page.isEmpty());
    ASSERT_FALSE(expected.isEmpty());
    write(u"html/members.asp"_s, page);
    EXPECT_EQ(QString::fromUtf8(answer(u"/members.asp"_s)).trimmed(), expected);
}

} // namespace
} // namespace ov
