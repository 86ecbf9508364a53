// Files read and written inside a folder: a path is resolved as the program
// folder's files are (links followed, ".." taken), and no read or write goes
// through a link to a place outside the folder.
#include "server/host/web/FolderFile.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::bytesOf;
using test::writeBytes;

class FolderFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(top_.path()).mkpath(u"html/sub"_s));
        ASSERT_TRUE(QDir(top_.path()).mkpath(u"outside"_s));
        ASSERT_TRUE(writeBytes(html(u"page.asp"_s), "page"));
        ASSERT_TRUE(writeBytes(html(u"sub/inner.asp"_s), "inner"));
        ASSERT_TRUE(writeBytes(top(u"outside/secret.asp"_s), "secret"));
        link(top(u"outside/secret.asp"_s), html(u"out.asp"_s));
        link(top(u"outside/new.asp"_s), html(u"dangling.asp"_s));
        link(top(u"outside"_s), html(u"outdir"_s));
        link(u"sub/inner.asp"_s, html(u"alias.asp"_s));
    }

    static void link(const QString& target, const QString& at)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    QString top(const QString& name) const { return top_.filePath(name); }
    QString html(const QString& name) const { return top_.filePath(u"html/"_s + name); }
    FolderFile folder() const { return FolderFile(top_.filePath(u"html"_s)); }

    QTemporaryDir top_;
};

TEST_F(FolderFileTest, ReadsOnlyFilesWhoseRealPathIsInside)
{
    const struct {
        const char16_t* path;
        const char* bytes; // nullptr: refused
    } cases[] = {
        {u"page.asp", "page"},
        {u"sub/inner.asp", "inner"},
        {u"sub/../page.asp", "page"},
        {u"alias.asp", "inner"},
        {u"out.asp", nullptr},
        {u"outdir/secret.asp", nullptr},
        {u"dangling.asp", nullptr},
        {u"../outside/secret.asp", nullptr},
        {u"missing.asp", nullptr},
        {u"sub", nullptr},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        SCOPED_TRACE(path.toStdString());
        const auto read = folder().read(html(path));
        if (c.bytes) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(*read, QByteArray(c.bytes));
        } else {
            ASSERT_FALSE(read);
            EXPECT_TRUE(read.error().startsWith(html(path))) << read.error().toStdString();
        }
    }
}

TEST_F(FolderFileTest, WritesNeverGoThroughALinkOutOfTheFolder)
{
    for (const QString& path : {u"out.asp"_s, u"dangling.asp"_s, u"outdir/secret.asp"_s, u"outdir/fresh.asp"_s,
                                u"../outside/fresh.asp"_s, u"missing/page.asp"_s, u"sub"_s}) {
        SCOPED_TRACE(path.toStdString());
        const auto written = folder().write(html(path), "evil");
        ASSERT_FALSE(written);
        EXPECT_TRUE(written.error().startsWith(html(path))) << written.error().toStdString();
    }
    EXPECT_EQ(bytesOf(top(u"outside/secret.asp"_s)), "secret");
    EXPECT_EQ(QDir(top(u"outside"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"secret.asp"_s});
    // The links stay as they were.
    EXPECT_EQ(QFileInfo(html(u"dangling.asp"_s)).symLinkTarget(), top(u"outside/new.asp"_s));
    EXPECT_EQ(QFileInfo(html(u"out.asp"_s)).symLinkTarget(), top(u"outside/secret.asp"_s));
}

TEST_F(FolderFileTest, WritesInsideReplaceTheFileAndKeepItsMode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(html(u"page.asp"_s)).constData(), 0640), 0);
    ASSERT_TRUE(folder().write(html(u"page.asp"_s), "new page"));
    ASSERT_TRUE(folder().write(html(u"sub/../fresh.asp"_s), ""));
    // A link inside leads the write to its file and stays a link.
    ASSERT_TRUE(folder().write(html(u"alias.asp"_s), "new inner"));

    EXPECT_EQ(bytesOf(html(u"page.asp"_s)), "new page");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(html(u"page.asp"_s)).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(QFileInfo::exists(html(u"fresh.asp"_s)));
    EXPECT_EQ(bytesOf(html(u"fresh.asp"_s)), "");
    EXPECT_TRUE(QFileInfo(html(u"alias.asp"_s)).isSymLink());
    EXPECT_EQ(bytesOf(html(u"sub/inner.asp"_s)), "new inner");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(html(u"sub"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"inner.asp"_s});
}

} // namespace
} // namespace ov
