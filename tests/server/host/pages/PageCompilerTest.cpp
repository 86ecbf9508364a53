/*
 * Checks a page compiler from source text to observed result: a test writes page files under a
 * temporary root, compiles one of them, and then either runs the script or looks at the compile
 * error. Running evaluates the script in a new JavaScript engine, so what is compared is the text
 * the page puts out, or the file and line where it threw. Most tests walk a table of sources and
 * rewrite the page for each row. A page may only be run once its compile has been asserted to
 * succeed.
 */
#include "server/host/pages/engine/PageCompiler.h"

#include "tests/support/EventLoop.h"
#include "tests/support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// A web root with pages written by the test; runs compiled pages in a bare
// engine whose Response.Write and literal writer collect the output.
class PageCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useQtApplication();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
        // that was not made.
        ASSERT_TRUE(folder_.isValid());
        // The root lies one level below the temporary folder, which leaves room beside it for a
        // file that is outside the root but still removed with it. QFile makes no folders, so sub
        // must exist before a test writes into it.
        QDir(folder_.path()).mkpath(u"html/sub"_s);
        root_ = folder_.filePath(u"html"_s);
    }

    // Replaces any earlier text of the file; an empty base means the web root. The file closes as
    // the function returns, so its bytes are written out before the caller compiles.
    QString write(const QString& relative, const QString& text, const QString& base = {})
    {
        const QString path = QDir(base.isEmpty() ? root_ : base).filePath(relative);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return QFileInfo(path).canonicalFilePath();
    }

    Expected<CompiledPage> compile(const QString& relative)
    {
        // A new compiler for each call: nothing one instance holds can carry over to the next
        // compile.
        return PageCompiler(root_).compile(QDir(root_).filePath(relative));
    }

    // The output of a compiled page, or "error at file:line" for a thrown error.
    QString run(const CompiledPage& page)
    {
        QJSEngine engine;
        engine.globalObject().setProperty(u"__literals"_s, engine.toScriptValue(page.literals));
        // These globals must exist before the page is called. Joining onto a string turns values
        // into text, so Write(3) adds "3".
        engine.evaluate(u"var out = ''; function __ovLiteral(n) { out += __literals[n]; }"
                        u" var Response = { Write(v) { out += v; } };"_s);
        // The script evaluates to a function; the page's own code runs at call().
        const QJSValue result = engine.evaluate(page.script).call();
        // The engine counts lines in the compiled script; describe() turns that number into a
        // source place. Taking the file name drops the folders, so a fault in sub/lib.asp reads
        // "error at lib.asp:4".
        if (result.isError())
            return u"error at "_s + QFileInfo(page.describe(result.property(u"lineNumber"_s).toInt())).fileName();
        return engine.globalObject().property(u"out"_s).toString();
    }

    // Removes the folder and all pages in it when the fixture is destroyed, after each test.
    QTemporaryDir folder_;
    QString root_;
};

TEST_F(PageCompilerTest, TemplatesProduceTheirOutput)
{
    write(u"sub/part.asp"_s, u"[part <%= 2 * 3 %>]"_s);
    // Names part.asp without a folder: it is found beside inner.asp in sub, even when the page
    // that includes inner.asp lies in the root.
    write(u"sub/inner.asp"_s, u"<!--#include file=\"part.asp\"-->!"_s);
    // Literal text takes part in the control flow around it: the loop writes "x" and i for 0, 1
    // and 2, giving x0x1x2, and text inside f appears once per call. A closing %> ends the code
    // even within a // comment, so "after" is still written.
    const struct {
        const char16_t* source;
        const char16_t* output;
    } cases[] = {
        {u"plain text, é and \"quotes\" \\ kept\n", u"plain text, é and \"quotes\" \\ kept\n"},
        {u"a<%= 1 + 2 %>b", u"a3b"},
        {u"<% for (var i = 0; i < 3; ++i) { %>x<%= i %><% } %>", u"x0x1x2"},
        {u"<% var a = 1 // a note %>after", u"after"},
        {u"<%@ Language=\"JScript\" %>ok", u"ok"},
        {u"<%@ LANGUAGE=javascript CODEPAGE=65001 %>ok", u"ok"},
        {u"<!--#include file=\"sub/part.asp\"-->", u"[part 6]"},
        {u"<!-- #include virtual=\"/sub/inner.asp\" -->", u"[part 6]!"},
        {u"<% function f() { %>in f<% } f(); f(); %>", u"in fin f"},
    };
    for (const auto& c : cases) {
        write(u"page.asp"_s, QString::fromUtf16(c.source));
        const auto page = compile(u"page.asp"_s);
        // Fatal, because the next line dereferences the page.
        ASSERT_TRUE(page) << page.error().description.toStdString();
        EXPECT_EQ(run(*page), QString::fromUtf16(c.output)) << QString::fromUtf16(c.source).toStdString();
    }
}

TEST_F(PageCompilerTest, RefusedPagesFailToCompileWithTheReason)
{
    // Written beside the root, not in it, so that ".." and the link below lead to a file that does
    // exist.
    write(u"secret.asp"_s, u"secret"_s, folder_.path());
    // With page.asp including a.asp, the chain runs a, b, a: a cycle that does not pass through
    // the page itself and mixes file= with virtual=.
    write(u"a.asp"_s, u"<!--#include file=\"b.asp\"-->"_s);
    write(u"b.asp"_s, u"<!--#include virtual=\"/a.asp\"-->"_s);
    write(u"self.asp"_s, u"<!--#include file=\"self.asp\"-->"_s);
    // The link's own path is inside the root but its target is not; the expected refusal shows
    // that the target decides.
    QFile::link(folder_.filePath(u"secret.asp"_s), QDir(root_).filePath(u"link.asp"_s));
    const struct {
        const char16_t* source;
        const char16_t* reason;
    } cases[] = {
        {u"<!--#include file=\"../secret.asp\"-->", u"include refused: ../secret.asp: "},
        {u"<!--#include virtual=\"/../secret.asp\"-->", u"it lies outside the folder"},
        {u"<!--#include file=\"link.asp\"-->", u"it lies outside the folder"},
        {u"<!--#include file=\"missing.asp\"-->", u"there is no such file"},
        {u"<!--#include file=\"sub\"-->", u"it is not a file"},
        {u"<!--#include file=\"/etc/hostname\"-->", u"file= names a file from the including page's folder"},
        {u"<!--#include file=\"sub\\up.asp\"-->", u"a backslash is no folder separator"},
        {u"<!--#include file=\"a.asp\"-->", u"include cycle"},
        {u"<!--#include file=\"self.asp\"-->", u"include cycle"},
        {u"<%@ Language=\"VBScript\" %>", u"the language VBScript is not supported"},
        {u"text <% unclosed", u"unclosed <%"},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        write(u"page.asp"_s, source);
        const auto page = compile(u"page.asp"_s);
        ASSERT_FALSE(page) << source.toStdString();
        // Only a part of the description is compared, so each row names just the words that tell
        // its reason from the others.
        EXPECT_TRUE(page.error().description.contains(QString::fromUtf16(c.reason)))
            << source.toStdString() << ": " << page.error().description.toStdString();
    }
}

// file= is taken from the including page's folder, ".." included, as long as
// the file lies inside the root.
TEST_F(PageCompilerTest, AnIncludeOfAFileInsideTheRootIsTakenFromAnyFolder)
{
    QDir(root_).mkpath(u"inc"_s);
    QDir(root_).mkpath(u"ovm"_s);
    write(u"inc/util.asp"_s, u"<% function twice(x) { return 2 * x; } %>util"_s);
    write(u"sub/up.asp"_s, u"up"_s);
    // From ovm, "../inc/util.asp" leads to inc in the root. An include shares the page's script:
    // twice, declared in util.asp, is called by the page, so the first row gives "util", the space
    // between the tags, then 42.
    const struct {
        const char16_t* page;
        const char16_t* source;
        const char16_t* output;
    } cases[] = {
        {u"ovm/page.asp", u"<!--#include file=\"../inc/util.asp\"--> <%= twice(21) %>", u"util 42"},
        {u"ovm/page.asp", u"<!--#include virtual=\"/inc/util.asp\"-->", u"util"},
        {u"page.asp", u"<!--#include file=\"sub/../sub/up.asp\"-->", u"up"},
        {u"sub/page.asp", u"<!--#include file=\"./up.asp\"-->", u"up"},
        // Each name without regard to letter case, as a web path's.
        {u"ovm/page.asp", u"<!--#include file=\"../INC/Util.ASP\"--> <%= twice(2) %>", u"util 4"},
        {u"ovm/page.asp", u"<!--#include virtual=\"/Inc/util.asp\"-->", u"util"},
        {u"page.asp", u"<!--#include file=\"SUB/../Sub/UP.asp\"-->", u"up"},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        write(QString::fromUtf16(c.page), source);
        const auto page = compile(QString::fromUtf16(c.page));
        ASSERT_TRUE(page) << source.toStdString() << ": " << page.error().description.toStdString();
        EXPECT_EQ(run(*page), QString::fromUtf16(c.output)) << source.toStdString();
    }
}

TEST_F(PageCompilerTest, ErrorsAreTracedToTheirSourceLine)
{
    write(u"sub/lib.asp"_s, u"line 1\n<%\nvar x = 1;\nnull.fail;\n%>"_s);
    const struct {
        const char16_t* source;
        const char16_t* place;
    } cases[] = {
        {u"one\ntwo\n<% null.fail %>", u"error at page.asp:3"},
        {u"<%\n\n\n   null.fail\n%>", u"error at page.asp:4"},
        {u"a\n<%= 1 %>\nb<%= 2\n + null.fail %>", u"error at page.asp:4"},
        {u"head\n\n<!--#include file=\"sub/lib.asp\"-->", u"error at lib.asp:4"},
        {u"<!--#include file=\"sub/lib.asp\"-->\n\n<% null.after %>", u"error at lib.asp:4"},
        {u"x<!--#include file=\"sub/up.asp\"-->\n\n<% null.after %>", u"error at page.asp:3"},
    };
    write(u"sub/up.asp"_s, u"1\n2\n3\n"_s);
    for (const auto& c : cases) {
        write(u"page.asp"_s, QString::fromUtf16(c.source));
        const auto page = compile(u"page.asp"_s);
        ASSERT_TRUE(page);
        EXPECT_EQ(run(*page), QString::fromUtf16(c.place)) << QString::fromUtf16(c.source).toStdString();
    }
}

TEST_F(PageCompilerTest, AChangedFileMakesThePageStale)
{
    write(u"sub/part.asp"_s, u"part"_s);
    write(u"page.asp"_s, u"<!--#include file=\"sub/part.asp\"-->"_s);
    const auto page = compile(u"page.asp"_s);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isCurrent());
    // Only the include changes, not the page. Its text grows from 4 to 16 bytes, so the change
    // shows in the size even if both writes get the same modification time.
    write(u"sub/part.asp"_s, u"part, longer now"_s);
    EXPECT_FALSE(page->isCurrent());
}

} // namespace
} // namespace ov
