/*
 * Checks the path and calendar helpers of startUp against fixed inputs, with a clock set by the
 * test in place of today's date.
 */
#include "server/host/startUp.h"
#include "tests/support/ManualClock.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(startUp, FileNameOfPath)
{
    struct Case { const char* path; const char* name; };
    // Both separators count, and a path that ends in one has an empty name.
    const Case cases[] = {
        {"C:\\Program Files\\App\\run.exe", "run.exe"},
        {"run.exe", "run.exe"},
        {"C:\\Program Files\\App\\", ""},
        {"a/b/c", "c"},
        {"", ""},
        {"/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startUp::FileNameOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(startUp, SplitPathGivesTheCurrentDirectoryForABareName)
{
    const auto parts = startUp::SplitPath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->directory, QDir::currentPath());
    EXPECT_EQ(parts->fileName, QStringLiteral("notes.txt"));
    // The cut is at the last separator of either kind, so the earlier backslash stays in the
    // directory.
    EXPECT_EQ(startUp::SplitPath(QStringLiteral("a\\b/c.txt"))->directory, QStringLiteral("a\\b"));
    // With no file name after the separator there is no result at all, where FileNameOfPath gives
    // an empty string.
    EXPECT_FALSE(startUp::SplitPath(QStringLiteral("a\\")).has_value());
}

TEST(startUp, DayOfYear)
{
    struct Case { QDate date; int day; };
    // Days count from 1: 1 February is 31 + 1 = 32, and leap year 2024 ends on 366.
    const Case cases[] = {
        {QDate(2023, 1, 1), 1}, {QDate(2023, 2, 1), 32}, {QDate(2024, 12, 31), 366}, {QDate(2023, 12, 31), 365},
    };
    for (const Case& c : cases) {
        // One minute before midnight, the day must still be that of the date given.
        test::ManualClock clock(QDateTime(c.date, QTime(23, 59)));
        EXPECT_EQ(startUp::DayOfYear(clock), c.day) << c.date.toString().toStdString();
    }
}

} // namespace
} // namespace ov
