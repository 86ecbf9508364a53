#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ov {
namespace {

using RegistryModule::GetRegSection;
using RegistryModule::GetRegSetting;
using RegistryModule::SaveRegSection;
using RegistryModule::SaveRegSetting;

TEST(RegistryModule, EveryReadGivesItsDefaultWithoutAFile)
{
    test::TempFolder folder;
    EXPECT_EQ(GetRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9678")),
              QStringLiteral("9678"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ov2004.conf"))));
}

// The file holds the access code: its group may read it, no one else.
TEST(RegistryModule, FirstWriteCreatesTheFileAndSectionReadableByOwnerAndGroupOnly)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("NetConfig"), QStringLiteral("HTTPPort"), QStringLiteral("8001"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("netconfig"), QStringLiteral("httpport"), QString()), QStringLiteral("8001"));
    const auto permissions = QFile::permissions(folder.file(QStringLiteral("ov2004.conf")));
    EXPECT_TRUE(permissions & QFileDevice::ReadGroup);
    EXPECT_FALSE(permissions & QFileDevice::WriteGroup);
    EXPECT_FALSE(permissions & QFileDevice::ReadOther);
}

TEST(RegistryModule, NamesAreMatchedWithoutRegardToCaseAndOverwritten)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("Language"), QStringLiteral("LangID"), QStringLiteral("English"));
    SaveRegSetting(QStringLiteral("LANGUAGE"), QStringLiteral("langid"), QStringLiteral("Greek"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("Language"), QStringLiteral("LangID"), QString()), QStringLiteral("Greek"));
    QFile file(folder.file(QStringLiteral("ov2004.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("LangID"), 1); // one value, not two
}

TEST(RegistryModule, SectionsKeepTheirValuesApart)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("windowslogon"), QStringLiteral("DefaultUserName"), QStringLiteral("guest"));
    SaveRegSetting(QString(), QStringLiteral("Top"), QStringLiteral("product"));
    SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("Top"), QStringLiteral("section"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("WindowsLogon"), QStringLiteral("defaultusername"), QString()),
              QStringLiteral("guest"));
    EXPECT_EQ(GetRegSetting(QString(), QStringLiteral("Top"), QString()), QStringLiteral("product"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("Settings"), QStringLiteral("Top"), QString()), QStringLiteral("section"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("Other"), QStringLiteral("Top"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(RegistryModule, AwkwardTextsSurviveTheFile)
{
    test::TempFolder folder;
    const QStringList values = {QString(), QStringLiteral("a=b"), QStringLiteral("back\\slash"),
                                QStringLiteral("[Section]"), QStringLiteral("Ünïcødé"), QStringLiteral(" padded "),
                                QStringLiteral("\ttabbed\t"), QStringLiteral("   "), QStringLiteral("ends\\"),
                                QStringLiteral("\"quoted\""), QStringLiteral("'"), QStringLiteral("\"")};
    for (int i = 0; i < values.size(); ++i)
        SaveRegSetting(QStringLiteral("S"), QStringLiteral("k%1[").arg(i), values[i]);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(GetRegSetting(QStringLiteral("S"), QStringLiteral("k%1[").arg(i), QStringLiteral("default")),
                  values[i]);
    // An empty value reads as empty text, not as the default.
    EXPECT_EQ(GetRegSetting(QStringLiteral("S"), QStringLiteral("k0["), QStringLiteral("default")), QString());
}

TEST(RegistryModule, ASecondReaderSeesAWriteAtOnce)
{
    test::TempFolder folder;
    const SettingsFile other(folder.file(QStringLiteral("ov2004.conf")));
    SaveRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9000"));
    EXPECT_EQ(other.read(QStringLiteral("NetConfig"), QStringLiteral("Port")), QStringLiteral("9000"));
    EXPECT_TRUE(other.write(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9100")));
    EXPECT_EQ(GetRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QString()), QStringLiteral("9100"));
}

TEST(RegistryModule, AWriteThatCannotBeDoneKeepsTheOldValue)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9000"));
    const SettingsFile unwritable(folder.file(QStringLiteral("missing-folder/ov2004.conf")));
    EXPECT_FALSE(unwritable.write(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("1")));
    EXPECT_EQ(GetRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QString()), QStringLiteral("9000"));
}

// Workstation names become value names: every name a line can hold must come
// back from a batch write, by a section read and by a single read alike.
TEST(RegistryModule, AwkwardNamesSurviveABatchWrite)
{
    test::TempFolder folder;
    const QStringList names = {QStringLiteral("PC\\3"), QStringLiteral("\\"),  QStringLiteral("a\\b"),
                               QStringLiteral("\\n"),   QStringLiteral("PC 5"), QStringLiteral("Ünïcødé"),
                               QStringLiteral("x]"),     QStringLiteral("#;"),   QStringLiteral("PC]8["),
                               QStringLiteral("\"PC9\"")};
    SettingsSection batch;
    for (int i = 0; i < names.size(); ++i)
        batch.set(names[i], QString::number(i * 15) + QStringLiteral("=[\\]"));
    SaveRegSection(QStringLiteral("wsViewPositionTop0"), batch);

    const SettingsSection read = GetRegSection(QStringLiteral("wsViewPositionTop0"));
    ASSERT_EQ(read.entries().size(), static_cast<std::size_t>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString expected = QString::number(i * 15) + QStringLiteral("=[\\]");
        EXPECT_EQ(read.value(names[i]), expected);
        EXPECT_EQ(read.entries()[static_cast<std::size_t>(i)].first, names[i]);
        EXPECT_EQ(GetRegSetting(QStringLiteral("wsViewPositionTop0"), names[i], QString()), expected);
    }
}

TEST(RegistryModule, ABatchWriteKeepsTheSectionsOtherValuesAndReplacesItsOwnWithoutRegardToCase)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("wsViewPositionLeft1"), QStringLiteral("Gone"), QStringLiteral("100"));
    SaveRegSetting(QStringLiteral("wsViewPositionLeft1"), QStringLiteral("PC1"), QStringLiteral("200"));
    SaveRegSetting(QStringLiteral("wsView"), QStringLiteral("LastView"), QStringLiteral("1"));
    SettingsSection batch;
    batch.set(QStringLiteral("pc1"), QStringLiteral("300"));
    batch.set(QStringLiteral("PC2"), QStringLiteral("400"));
    SaveRegSection(QStringLiteral("WSVIEWPOSITIONLEFT1"), batch);

    const SettingsSection read = GetRegSection(QStringLiteral("wsViewPositionLeft1"));
    EXPECT_EQ(read.entries().size(), 3u);
    EXPECT_EQ(read.value(QStringLiteral("Gone")), QStringLiteral("100"));
    EXPECT_EQ(read.value(QStringLiteral("PC1")), QStringLiteral("300"));
    EXPECT_EQ(read.value(QStringLiteral("pc2")), QStringLiteral("400"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("wsView"), QStringLiteral("LastView"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(GetRegSection(QStringLiteral("wsViewPositionLeft2")).isEmpty());
}

TEST(RegistryModule, ABatchThatCannotBeWrittenKeepsTheOldValues)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("wsViewPositionTop0"), QStringLiteral("PC1"), QStringLiteral("10"));
    const SettingsFile unwritable(folder.file(QStringLiteral("missing-folder/ov2004.conf")));
    SettingsSection batch;
    batch.set(QStringLiteral("PC1"), QStringLiteral("20"));
    EXPECT_FALSE(unwritable.writeSection(QStringLiteral("wsViewPositionTop0"), batch));
    EXPECT_TRUE(unwritable.readSection(QStringLiteral("wsViewPositionTop0")).isEmpty());
    EXPECT_EQ(GetRegSetting(QStringLiteral("wsViewPositionTop0"), QStringLiteral("PC1"), QString()), QStringLiteral("10"));
}

} // namespace
} // namespace ov
