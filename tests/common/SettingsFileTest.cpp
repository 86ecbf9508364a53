#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

const QByteArray ByteOrderMark("\xEF\xBB\xBF");

// A settings file as a cafe brings it: a value before every section, two
// sections, and a value with backslashes, which are characters like any other.
const QByteArray Lines[] = {
    "Top=product",
    "[NetConfig]",
    "Port=9100",
    "HTTPPort=8100",
    "[OVConnection]",
    "AccessCode=0123abcd",
    "Note=first\\r\\nsecond",
};

struct Form {
    const char* name;
    bool byteOrderMark;
    bool crlf;
};

class SettingsFileForms : public testing::TestWithParam<Form> {
protected:
    QByteArray lineEnd() const { return GetParam().crlf ? "\r\n" : "\n"; }

    QByteArray content(const QList<QByteArray>& lines) const
    {
        QByteArray out = GetParam().byteOrderMark ? ByteOrderMark : QByteArray();
        for (const QByteArray& line : lines)
            out += line + lineEnd();
        return out;
    }

    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray fileContent() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString path() const { return folder_.file(QString::fromLatin1(SettingsFile::FileName)); }

    test::TempFolder folder_;
};

TEST_P(SettingsFileForms, EveryValueReadsAsWritten)
{
    writeFile(content(QList<QByteArray>(std::begin(Lines), std::end(Lines))));
    using RegistryModule::GetRegSetting;
    EXPECT_EQ(GetRegSetting(QString(), u"Top"_s, u"d"_s), u"product"_s);
    EXPECT_EQ(GetRegSetting(u"NetConfig"_s, u"Port"_s, u"9678"_s), u"9100"_s);
    EXPECT_EQ(GetRegSetting(u"netconfig"_s, u"httpport"_s, u"8001"_s), u"8100"_s);
    EXPECT_EQ(GetRegSetting(u"OVConnection"_s, u"AccessCode"_s, QString()), u"0123abcd"_s);
    EXPECT_EQ(GetRegSetting(u"OVConnection"_s, u"Note"_s, QString()), u"first\\r\\nsecond"_s);
    const SettingsSection section = RegistryModule::GetRegSection(u"NetConfig"_s);
    ASSERT_EQ(section.entries().size(), 2u);
    EXPECT_EQ(section.entries()[0], SettingsSection::Entry(u"Port"_s, u"9100"_s));
}

// A write changes its one value and keeps every other section and entry, in
// the file's own form.
TEST_P(SettingsFileForms, AWriteKeepsEverySectionAndEntryAndTheFilesForm)
{
    writeFile(content(QList<QByteArray>(std::begin(Lines), std::end(Lines))));
    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"Port"_s, u"9200"_s));
    SettingsSection batch;
    batch.set(u"PC1"_s, u"40"_s);
    ASSERT_TRUE(SettingsFile(path()).writeSection(u"wsViewPositionTop0"_s, batch));

    QList<QByteArray> expected(std::begin(Lines), std::end(Lines));
    expected[2] = "Port=9200";
    expected << "[wsViewPositionTop0]" << "PC1=40";
    EXPECT_EQ(fileContent(), content(expected));
}

INSTANTIATE_TEST_SUITE_P(Forms, SettingsFileForms,
                         testing::Values(Form{"Unix", false, false}, Form{"Windows", false, true},
                                         Form{"UnixWithByteOrderMark", true, false},
                                         Form{"WindowsWithByteOrderMark", true, true}),
                         [](const testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

// A file begun by a write stays in the plain form; a file without line breaks
// takes it too.
TEST(SettingsFile, ANewFileHasUnixLinesAndNoByteOrderMark)
{
    test::TempFolder folder;
    const SettingsFile file(folder.file(QString::fromLatin1(SettingsFile::FileName)));
    ASSERT_TRUE(file.write(u"NetConfig"_s, u"Port"_s, u"9100"_s));
    QFile written(file.path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[NetConfig]\nPort=9100\n"));
}

} // namespace
} // namespace ov
