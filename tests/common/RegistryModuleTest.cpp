#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ov {
namespace {

using RegistryModule::GetRegSetting;
using RegistryModule::SaveRegSetting;

TEST(RegistryModule, EveryReadGivesItsDefaultWithoutAFile)
{
    test::TempFolder folder;
    EXPECT_EQ(GetRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9678")),
              QStringLiteral("9678"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ov2004.conf"))));
}

TEST(RegistryModule, FirstWriteCreatesTheFileAndSectionWithOwnerAndGroupAccess)
{
    test::TempFolder folder;
    SaveRegSetting(QStringLiteral("NetConfig"), QStringLiteral("HTTPPort"), QStringLiteral("8001"));
    EXPECT_EQ(GetRegSetting(QStringLiteral("netconfig"), QStringLiteral("httpport"), QString()), QStringLiteral("8001"));
    const auto permissions = QFile::permissions(folder.file(QStringLiteral("ov2004.conf")));
    EXPECT_TRUE(permissions & QFileDevice::WriteGroup);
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
    const QStringList values = {QString(), QStringLiteral("a=b"), QStringLiteral("line\nbreak\r"),
                                QStringLiteral("back\\slash"), QStringLiteral("[Section]"), QStringLiteral("Ünïcødé")};
    for (int i = 0; i < values.size(); ++i)
        SaveRegSetting(QStringLiteral("S"), QStringLiteral("k=%1[").arg(i), values[i]);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(GetRegSetting(QStringLiteral("S"), QStringLiteral("k=%1[").arg(i), QStringLiteral("default")), values[i]);
    // An empty value reads as empty text, not as the default.
    EXPECT_EQ(GetRegSetting(QStringLiteral("S"), QStringLiteral("k=0["), QStringLiteral("default")), QString());
}

TEST(RegistryModule, ASecondReaderSeesAWriteAtOnce)
{
    test::TempFolder folder;
    const SettingsFile other(folder.file(QStringLiteral("ov2004.conf")));
    SaveRegSetting(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9000"));
    EXPECT_EQ(other.read(QStringLiteral("NetConfig"), QStringLiteral("Port")), QStringLiteral("9000"));
    other.write(QStringLiteral("NetConfig"), QStringLiteral("Port"), QStringLiteral("9100"));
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

} // namespace
} // namespace ov
