#include "common/settings/SettingsFile.h"
#include "common/settings/SettingsFileCache.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// Long before the read: the file's modification time tells nothing new.
constexpr time_t AnHourAgo = 3600;
constexpr qint64 SettleMarginMs = 500;

void setModified(const QString& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// New bytes in the same file (same inode), its modification time set as given.
void overwriteInPlace(const QString& path, const QByteArray& bytes, time_t modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    setModified(path, modified);
}

// A new file moved over the old one, as an atomic write does.
void replaceByRename(const QString& path, const QByteArray& bytes, time_t modified)
{
    const QString next = path + u".next"_s;
    overwriteInPlace(next, bytes, modified);
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
}

class SettingsFileCacheTest : public ::testing::Test {
protected:
    std::optional<QString> key() const { return file.read(u"S"_s, u"Key"_s); }

    test::TempFolder folder;
    QString path = folder.file(u"ov2004.conf"_s);
    SettingsFile file{path};
    time_t old = std::time(nullptr) - AnHourAgo;
};

TEST_F(SettingsFileCacheTest, AFileThatDidNotChangeIsNotReadAgain)
{
    overwriteInPlace(path, "[S]\nKey=one\n", old);
    // Its change time, which no one sets back, lies past the moments in which a change may not show.
    std::this_thread::sleep_for(std::chrono::milliseconds(SettingsFileCache::SettleMs + SettleMarginMs));
    const SettingsFileCache::SectionsPtr read = SettingsFileCache::load(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(SettingsFileCache::load(path), read) << "what was read is kept";
    EXPECT_EQ(key(), u"one"_s);
    EXPECT_EQ(file.readSection(u"S"_s).value(u"Key"_s), u"one"_s);
}

TEST_F(SettingsFileCacheTest, AChangeOnDiskIsSeenAtOnce)
{
    struct Case {
        const char* change;
        std::function<void(time_t read)> make; // given the time of the file as it was read
        std::optional<QString> seen;
    };
    const Case cases[] = {
        {"another size", [&](time_t t) { overwriteInPlace(path, "[S]\nKey=three\n", t); }, u"three"_s},
        {"another time", [&](time_t t) { overwriteInPlace(path, "[S]\nKey=two\n", t + 1); }, u"two"_s},
        {"the same size and time", [&](time_t t) { overwriteInPlace(path, "[S]\nKey=two\n", t); }, u"two"_s},
        {"replaced by rename", [&](time_t t) { replaceByRename(path, "[S]\nKey=two\n", t); }, u"two"_s},
        {"written by the other program",
         [&](time_t) { EXPECT_TRUE(SettingsFile(path).write(u"S"_s, u"Key"_s, u"two"_s)); }, u"two"_s},
        {"removed", [&](time_t) { QFile::remove(path); }, std::nullopt},
    };
    time_t read = old;
    for (const Case& c : cases) {
        // Each case starts from a time of its own, so no case finds the last one's stamp.
        read -= 100;
        overwriteInPlace(path, "[S]\nKey=one\n", read);
        ASSERT_EQ(key(), u"one"_s) << c.change;
        c.make(read);
        EXPECT_EQ(key(), c.seen) << c.change;
    }
}

TEST_F(SettingsFileCacheTest, AFileChangedMomentsAgoIsReadEachTime)
{
    // Two changes within one tick of the file system's clock can leave the
    // same size and time behind: until it settles, each read goes to the disk.
    const time_t now = std::time(nullptr);
    overwriteInPlace(path, "[S]\nKey=one\n", now);
    ASSERT_EQ(key(), u"one"_s);
    overwriteInPlace(path, "[S]\nKey=two\n", now);
    EXPECT_EQ(key(), u"two"_s);
}

} // namespace
} // namespace ov
