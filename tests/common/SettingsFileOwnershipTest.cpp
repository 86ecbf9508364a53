// A write keeps what the settings file is besides its text: its owner, group
// and mode, a symbolic link in its place and its hard links; a new file is
// for its owner and group only.
#include "common/settings/SettingsFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

#include <QFile>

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

TEST_F(SettingsFileOwnership, AWriteKeepsTheOwnerGroupAndMode)
{
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {mode_t(0640), mode_t(0600), mode_t(0440), mode_t(0660), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        if (mode == 0440 && !root)
            continue; // only root may write a file of that mode
        ASSERT_TRUE(writeBytes(path(), "[NetConfig]\nPort=9678\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
        const uid_t owner = root ? Nobody : ::geteuid();
        const gid_t group = root ? NoGroup : ::getegid();
        ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), owner, group), 0);

        ASSERT_TRUE(SettingsFile(path()).write(u"OVConnection"_s, u"AccessCode"_s, u"cafe1234"_s));
        const struct stat after = statusOf(path());
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(bytesOf(path()), "[NetConfig]\nPort=9678\n[OVConnection]\nAccessCode=cafe1234\n");
    }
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
