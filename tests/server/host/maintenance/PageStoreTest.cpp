// The stored copy of the html root's pages: imported and written back byte for
// byte, and never a file outside the root.
#include "server/host/maintenance/PageStore.h"
#include "tests/support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// Each test gets a page root at html inside the fixture's folder, so a file placed beside html is
// outside the root yet still within the test's reach.
class PageStoreTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // One call makes both html and html/ovm; write() opens files but makes no directories.
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"html/ovm"_s));
    }

    QString html(const QString& name) const { return folder.file(u"html/"_s + name); }

    // Replaces what the file held. A failed assertion here leaves only this helper, and the
    // calling test runs on.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The marker keeps a file that can't be opened apart from an empty one, which matters for
    // empty.asp.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A new store for each call, so no state of a store object carries from an import to a later
    // check or restore.
    PageStore pages() { return PageStore(*db, folder.file(u"html"_s)); }
};

// Bytes that a text conversion could change: CRLF with multi-byte characters, no final newline,
// nothing at all, and a byte order mark. They are built from C strings, so a page here can't hold
// a zero byte.
const struct {
    const char* name;
    QByteArray bytes;
} Pages[] = {
    {"index.asp", "<html>\r\n<body>Caf\xc3\xa9 \xe2\x82\xac 5</body>\r\n</html>\r\n"},
    {"bare.asp", "line one\nline two"},
    {"empty.asp", ""},
    {"bom.asp", "\xef\xbb\xbf<% x %>\n"},
};

TEST_F(PageStoreTest, ImportedPagesComeBackByteForByte)
{
    for (const auto& page : Pages)
        write(html(QString::fromLatin1(page.name)), "an older text");
    pages().ImportPages();
    for (const auto& page : Pages)
        write(html(QString::fromLatin1(page.name)), page.bytes);
    pages().ImportPages();
    // Two imports of the same four names must leave 4 rows, not 8; the restores below show that
    // the later bytes won.
    EXPECT_EQ(rowsOf(u"SELECT COUNT(*) FROM htmlPages"_s), std::to_string(std::size(Pages)));

    for (const auto& page : Pages) {
        const QString name = QString::fromLatin1(page.name);
        EXPECT_EQ(pages().CheckFile(name, {}), std::optional<bool>(true)) << page.name;
        write(html(name), "damaged");
        EXPECT_EQ(pages().CheckFile(name, {}), std::optional<bool>(false)) << page.name;
        pages().RestorePage(name, {});
        EXPECT_EQ(read(html(name)), page.bytes) << page.name;
        // No file of this name is in ovm yet, so the restore has to create it as well as fill it.
        pages().RestorePage(name, u"ovm"_s);
        EXPECT_EQ(read(html(u"ovm/"_s + name)), page.bytes) << page.name;
    }
}

TEST_F(PageStoreTest, OnlyTopLevelUtf8AspPagesAreImported)
{
    write(html(u"page.asp"_s), "ok");
    write(html(u"style.css"_s), "body {}");
    write(html(u"ovm/console.asp"_s), "console");
    // In UTF-8 the byte E9 opens a three-byte sequence, and the text ends right after it, so the
    // page is not valid UTF-8.
    write(html(u"latin1.asp"_s), "Caf\xe9");
    pages().ImportPages();
    EXPECT_EQ(rowsOf(u"SELECT hpName FROM htmlPages ORDER BY hpName"_s), "page.asp");
    EXPECT_EQ(rowsOf(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE '%latin1.asp%'"_s), "1");
}

// A page that is a link is imported when it leads to a file inside the root,
// and refused, with the reason in the event log, when it leads outside.
TEST_F(PageStoreTest, APageLinkIsReadOnlyWhenItLeadsInside)
{
    write(html(u"ovm/real.asp"_s), "inside");
    write(folder.file(u"secret.asp"_s), "outside");
    ASSERT_TRUE(QFile::link(html(u"ovm/real.asp"_s), html(u"alias.asp"_s)));
    ASSERT_TRUE(QFile::link(folder.file(u"secret.asp"_s), html(u"secret.asp"_s)));
    pages().ImportPages();
    // The row bears the link's name and the target's content; ovm/real.asp gets none of its own,
    // being below the top level.
    EXPECT_EQ(rowsOf(u"SELECT hpName || '=' || hpContent FROM htmlPages ORDER BY hpName"_s), "alias.asp=inside");
    EXPECT_EQ(rowsOf(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE 'The page secret.asp was not imported: %'"_s),
              "1");
    // Written back through the link inside, which stays a link.
    write(html(u"ovm/real.asp"_s), "damaged");
    pages().RestorePage(u"alias.asp"_s, {});
    // Read by the target's own path: reading alias.asp would also succeed had the link been
    // replaced by a plain file.
    EXPECT_EQ(read(html(u"ovm/real.asp"_s)), QByteArray("inside"));
    EXPECT_TRUE(QFileInfo(html(u"alias.asp"_s)).isSymLink());
}

TEST_F(PageStoreTest, NamesLeadingOutOfTheRootAreRefused)
{
    // Inserted directly, so that the restore is tried with a name that leads out of the root.
    exec(u"INSERT INTO htmlPages (hpName, hpContent) VALUES ('page.asp', 'stored'), ('../escape.asp', 'out')"_s);
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"outside"_s));
    ASSERT_TRUE(QFile::link(folder.file(u"outside"_s), html(u"link"_s)));
    // Both ".." and "ovm/../.." end in the folder above html; "link" has no dots and leads out
    // only once it is resolved.
    for (const QString& directory : {u".."_s, u"../outside"_s, u"ovm/../.."_s, folder.file(u"outside"_s), u"link"_s}) {
        pages().RestorePage(u"page.asp"_s, directory);
        // No value means refused, as distinct from false for a page that differs.
        EXPECT_EQ(pages().CheckFile(u"page.asp"_s, directory), std::nullopt) << directory.toStdString();
    }
    // A page file that is a link to a file outside.
    write(folder.file(u"outside.asp"_s), "keep");
    ASSERT_TRUE(QFile::link(folder.file(u"outside.asp"_s), html(u"linked.asp"_s)));
    exec(u"INSERT INTO htmlPages (hpName, hpContent) VALUES ('linked.asp', 'overwritten')"_s);
    pages().RestorePage(u"linked.asp"_s, {});
    EXPECT_EQ(read(folder.file(u"outside.asp"_s)), QByteArray("keep"));
    // A link that leads to no file yet, outside: nothing is created there.
    ASSERT_TRUE(QFile::link(folder.file(u"created.asp"_s), html(u"evil.asp"_s)));
    exec(u"INSERT INTO htmlPages (hpName, hpContent) VALUES ('evil.asp', 'written outside')"_s);
    pages().RestorePage(u"evil.asp"_s, {});
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"created.asp"_s)));
    EXPECT_TRUE(QFileInfo(html(u"evil.asp"_s)).isSymLink());
    EXPECT_EQ(rowsOf(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE 'The page evil.asp was not written: %'"_s), "1");

    pages().RestorePage(u"../escape.asp"_s, {});
    pages().RestorePage(u"missing.asp"_s, {});
    // Covers the three directories that lead to outside; the check for page.asp in the folder
    // covers the two that end there.
    EXPECT_TRUE(QDir(folder.file(u"outside"_s)).isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(u"escape.asp"_s)));
    EXPECT_FALSE(QFile::exists(folder.file(u"page.asp"_s)));
    EXPECT_FALSE(QFile::exists(html(u"missing.asp"_s)));
}

} // namespace
} // namespace ov::test
