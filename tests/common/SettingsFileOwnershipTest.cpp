// A write keeps what the settings file is besides its text: its owner, group
// and mode (less others' rights, which are taken off and reported), a symbolic
// link in its place and its hard links; a new file is for its owner and group
// only.
#include "common/settings/SettingsFile.h"
#include "common/settings/SettingsFileMode.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QStringList>

#include <utility>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ov {
namespace {

using test::bytesOf;
using test::writeBytes;

using namespace Qt::StringLiterals;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

struct stat statusOf(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

class SettingsFileOwnership : public testing::Test {
protected:
    QString path() const { return folder_.file(QString::fromLatin1(SettingsFile::FileName)); }

    test::TempFolder folder_;
};

// Lines of the rights taken off, as the server's event log would get them.
class ReportedLines {
public:
    // Lines other tests' writes left waiting are not this test's.
    ReportedLines()
    {
        SettingsFileMode::reportTo([this](const QString& line) { lines_ << line; });
        lines_.clear();
    }
    ~ReportedLines() { SettingsFileMode::reportTo({}); }
    QStringList take() { return std::exchange(lines_, {}); }

private:
    QStringList lines_;
};

QString restricted(const char* from, const char* to)
{
    return u"The rights of settings file ov2004.conf were restricted from %1 to %2."_s.arg(QLatin1String(from),
                                                                                          QLatin1String(to));
}

// Every right of owner and group stays; others' are taken off, and the line says so.
TEST_F(SettingsFileOwnership, AWriteKeepsTheOwnerGroupAndModeButOthersRights)
{
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t before;
        mode_t after;
        const char* from; // the line's modes; nullptr: no line
        const char* to;
    } cases[] = {
        {0640, 0640, nullptr, nullptr}, {0600, 0600, nullptr, nullptr}, {0440, 0440, nullptr, nullptr},
        {0660, 0660, nullptr, nullptr}, {0644, 0640, "0644", "0640"},   {0666, 0660, "0666", "0660"},
        {0607, 0600, "0607", "0600"},
    };
    ReportedLines reported;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        if (c.before == 0440 && !root)
            continue; // only root may write a file of that mode
        ASSERT_TRUE(writeBytes(path(), "[NetConfig]\nPort=9678\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), c.before), 0);
        const uid_t owner = root ? Nobody : ::geteuid();
        const gid_t group = root ? NoGroup : ::getegid();
        ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), owner, group), 0);

        ASSERT_TRUE(SettingsFile(path()).write(u"OVConnection"_s, u"AccessCode"_s, u"cafe1234"_s));
        const struct stat after = statusOf(path());
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(after.st_mode & 07777, c.after);
        EXPECT_EQ(bytesOf(path()), "[NetConfig]\nPort=9678\n[OVConnection]\nAccessCode=cafe1234\n");
        EXPECT_EQ(reported.take(), c.from ? QStringList{restricted(c.from, c.to)} : QStringList());
    }
}

// A file of two names is rewritten in place: others lose their rights before the text goes in.
TEST_F(SettingsFileOwnership, AFileRewrittenInPlaceLosesOthersRightsToo)
{
    ReportedLines reported;
    const QString other = folder_.file(u"ov2004.conf.shared"_s);
    ASSERT_TRUE(writeBytes(path(), "[NetConfig]\nPort=9678\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0664), 0);
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_TRUE(SettingsFile(path()).write(u"OVConnection"_s, u"AccessCode"_s, u"cafe1234"_s));
    EXPECT_EQ(statusOf(other).st_mode & 07777, 0660u);
    EXPECT_EQ(statusOf(path()).st_nlink, 2u);
    EXPECT_EQ(reported.take(), QStringList{restricted("0664", "0660")});
}

// The server's start takes them off before it writes its access code.
TEST_F(SettingsFileOwnership, TighteningTakesOffOnlyOthersRights)
{
    ReportedLines reported;
    ASSERT_TRUE(writeBytes(path(), "[NetConfig]\nPort=9678\n"));
    for (const auto& [before, after] : {std::pair<mode_t, mode_t>{0644, 0640}, {0640, 0640}, {0755, 0750}}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), before), 0);
        SettingsFileMode::tighten(path());
        EXPECT_EQ(statusOf(path()).st_mode & 07777, after);
    }
    EXPECT_EQ(reported.take(), (QStringList{restricted("0644", "0640"), restricted("0755", "0750")}));
    SettingsFileMode::tighten(folder_.file(u"missing.conf"_s));
    EXPECT_FALSE(QFile::exists(folder_.file(u"missing.conf"_s)));
    EXPECT_EQ(reported.take(), QStringList());
}

TEST_F(SettingsFileOwnership, ANewFileIsForItsOwnerAndGroupOnly)
{
    const mode_t mask = ::umask(0);
    const Expected<void> written = SettingsFile(path()).write(u"OVConnection"_s, u"AccessCode"_s, u"cafe1234"_s);
    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(statusOf(path()).st_mode & 07777, 0640u);
}

// Both names go on naming one file, which holds the new text.
TEST_F(SettingsFileOwnership, AHardLinkStaysOneFile)
{
    const QString other = folder_.file(u"ov2004.conf.shared"_s);
    ASSERT_TRUE(writeBytes(path(), "[NetConfig]\nPort=9678\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statusOf(path()).st_ino;

    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"Port"_s, u"23745"_s));
    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"HTTPPort"_s, u"22678"_s));
    EXPECT_EQ(statusOf(path()).st_ino, inode);
    EXPECT_EQ(statusOf(path()).st_nlink, 2u);
    EXPECT_EQ(statusOf(path()).st_mode & 07777, 0640u);
    EXPECT_EQ(bytesOf(other), "[NetConfig]\nPort=23745\nHTTPPort=22678\n");
    // A shorter text leaves nothing of the longer one behind.
    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"HTTPPort"_s, u"1"_s));
    EXPECT_EQ(bytesOf(other), "[NetConfig]\nPort=23745\nHTTPPort=1\n");
}

// The link stays a link, and the file it leads to gets the text and keeps its mode.
TEST_F(SettingsFileOwnership, ASymbolicLinkStaysAndItsTargetKeepsItsMode)
{
    const QString target = folder_.file(u"settings/ov2004.conf"_s);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder_.file(u"settings"_s)).constData(), 0750), 0);
    ASSERT_TRUE(writeBytes(target, "[NetConfig]\nPort=9678\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_EQ(::symlink("settings/ov2004.conf", QFile::encodeName(path()).constData()), 0);

    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"Port"_s, u"23745"_s));
    EXPECT_TRUE(S_ISLNK(statusOf(path()).st_mode));
    EXPECT_EQ(statusOf(target).st_mode & 07777, 0640u);
    EXPECT_EQ(bytesOf(target), "[NetConfig]\nPort=23745\n");
    EXPECT_EQ(SettingsFile(path()).read(u"NetConfig"_s, u"Port"_s), u"23745"_s);
}

} // namespace
} // namespace ov
