// Settings files as Windows editors and tools leave them: read right and
// rewritten with every line a write does not change kept byte for byte, or
// refused whole and left as they are.
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

enum class Bytes { Utf8, Utf8WithMark, Utf16LE, Utf16BE, Windows1252 };

QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char low = static_cast<char>(c.unicode() & 0xFF);
        const char high = static_cast<char>(c.unicode() >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

// The test's own encoders; windows-1252 here holds only Latin-1 letters.
QByteArray encoded(const QString& text, Bytes bytes)
{
    switch (bytes) {
    case Bytes::Utf8:
        return text.toUtf8();
    case Bytes::Utf8WithMark:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Bytes::Utf16LE:
        return utf16(text, true);
    case Bytes::Utf16BE:
        return utf16(text, false);
    case Bytes::Windows1252:
        return text.toLatin1();
    }
    return {};
}

// A file's lines, each with its own line end (empty on a last line without one).
using Lines = std::vector<std::pair<QString, QString>>;

QString textOf(const Lines& lines)
{
    QString text;
    for (const auto& [line, end] : lines)
        text += line + end;
    return text;
}

struct Form {
    const char* name;
    Bytes bytes;
    QStringList ends; // taken in turn, line after line
    bool lastLineEnds;
    QString header;   // the [NetConfig] header as written
    QString portLine; // the Port entry as written
    QString changedPortLine;
};

void PrintTo(const Form& form, std::ostream* out)
{
    *out << form.name;
}

class WindowsSettingsFiles : public testing::TestWithParam<Form> {
protected:
    static constexpr std::size_t PortLine = 4;
    static constexpr std::size_t ServerLine = 6;

    // A file of the form: a note, a value outside every section, a blank
    // line, and two sections.
    Lines lines() const
    {
        const Form& form = GetParam();
        const QStringList texts = {u"; settings brought from Windows"_s,
                                   u"Header=Café Müller"_s,
                                   QString(),
                                   form.header,
                                   form.portLine,
                                   u"HTTPPort=22678"_s,
                                   u"Server=127.0.0.1"_s,
                                   u"[OVConnection]"_s,
                                   u"AccessCode=0123abcd"_s};
        Lines out;
        for (qsizetype i = 0; i < texts.size(); ++i)
            out.emplace_back(texts[i], form.ends[i % form.ends.size()]);
        if (!form.lastLineEnds)
            out.back().second.clear();
        return out;
    }

    QByteArray bytesOf(const Lines& lines) const { return encoded(textOf(lines), GetParam().bytes); }

    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray fileContent() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString path() const { return folder_.file(QString::fromLatin1(SettingsFile::FileName)); }

    test::TempFolder folder_;
};

TEST_P(WindowsSettingsFiles, EveryValueReadsAsWritten)
{
    writeFile(bytesOf(lines()));
    EXPECT_TRUE(SettingsFile(path()).checkReadable());
    using RegistryModule::GetRegSetting;
    EXPECT_EQ(GetRegSetting(QString(), u"Header"_s, QString()), u"Café Müller"_s);
    EXPECT_EQ(GetRegSetting(u"NetConfig"_s, u"Port"_s, u"9678"_s), u"23745"_s);
    EXPECT_EQ(GetRegSetting(u"netconfig"_s, u"HTTPPort"_s, u"8001"_s), u"22678"_s);
    EXPECT_EQ(GetRegSetting(u"OVConnection"_s, u"AccessCode"_s, QString()), u"0123abcd"_s);
    const SettingsSection section = RegistryModule::GetRegSection(u"NetConfig"_s);
    ASSERT_EQ(section.entries().size(), 3u);
    EXPECT_EQ(section.entries()[0], SettingsSection::Entry(u"Port"_s, u"23745"_s));
    EXPECT_EQ(section.entries()[2], SettingsSection::Entry(u"Server"_s, u"127.0.0.1"_s));
}

// One value changed: only its line changes; the encoding, its byte-order
// mark, the line ends, the notes and every other entry stay byte for byte.
TEST_P(WindowsSettingsFiles, AChangedValueChangesItsLineAlone)
{
    const QByteArray before = bytesOf(lines());
    writeFile(before);
    // The same value again leaves the file as it was.
    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"HTTPPort"_s, u"22678"_s));
    EXPECT_EQ(fileContent(), before);

    ASSERT_TRUE(SettingsFile(path()).write(u"NETCONFIG"_s, u"port"_s, u"9200"_s));
    Lines expected = lines();
    expected[PortLine].first = GetParam().changedPortLine;
    EXPECT_EQ(fileContent(), bytesOf(expected));
    EXPECT_EQ(SettingsFile(path()).read(u"NetConfig"_s, u"Port"_s), u"9200"_s);
}

// A new entry goes after its section's last entry, a new section at the end,
// each line with the file's first line end; the rest stays as it was.
TEST_P(WindowsSettingsFiles, NewEntriesTakeTheFilesFirstLineEnd)
{
    writeFile(bytesOf(lines()));
    SettingsSection added;
    added.set(u"Port"_s, u"23745"_s);
    added.set(u"CodePage"_s, u"1252"_s);
    ASSERT_TRUE(SettingsFile(path()).writeSection(u"NetConfig"_s, added));
    ASSERT_TRUE(SettingsFile(path()).write(u"wsView"_s, u"LastView"_s, u"3"_s));

    Lines expected = lines();
    const QString end = GetParam().ends.front();
    expected.insert(expected.begin() + ServerLine + 1, {u"CodePage=1252"_s, end});
    expected.back().second = end;
    expected.emplace_back(u"[wsView]"_s, end);
    expected.emplace_back(u"LastView=3"_s, end);
    EXPECT_EQ(fileContent(), bytesOf(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WindowsSettingsFiles,
    testing::Values(
        Form{"Utf8", Bytes::Utf8, {u"\n"_s}, true, u"[NetConfig]"_s, u"Port=23745"_s, u"Port=9200"_s},
        Form{"Utf8WithByteOrderMark", Bytes::Utf8WithMark, {u"\r\n"_s}, true, u"[NetConfig]"_s, u"Port=23745"_s,
             u"Port=9200"_s},
        Form{"Utf16LittleEndian", Bytes::Utf16LE, {u"\r\n"_s}, true, u"[NetConfig]"_s, u"Port=23745"_s,
             u"Port=9200"_s},
        Form{"Utf16BigEndian", Bytes::Utf16BE, {u"\n"_s}, true, u"[NetConfig]"_s, u"Port=23745"_s, u"Port=9200"_s},
        Form{"Windows1252", Bytes::Windows1252, {u"\r\n"_s}, true, u"[NetConfig]"_s, u"Port=23745"_s,
             u"Port=9200"_s},
        Form{"CarriageReturnsOnly", Bytes::Utf8, {u"\r"_s}, true, u"[NetConfig]"_s, u"Port=23745"_s, u"Port=9200"_s},
        Form{"MixedLineEndsAndNoneAtTheEnd", Bytes::Utf8, {u"\r\n"_s, u"\n"_s, u"\r"_s}, false, u"[NetConfig]"_s,
             u"Port=23745"_s, u"Port=9200"_s},
        Form{"BlankAfterTheHeader", Bytes::Utf8, {u"\n"_s}, true, u"[NetConfig] "_s, u"Port=23745"_s, u"Port=9200"_s},
        Form{"BlanksInAndAroundTheHeader", Bytes::Utf8, {u"\r\n"_s}, true, u" [ NetConfig ] "_s, u"Port=23745"_s,
             u"Port=9200"_s},
        Form{"BlanksAroundTheEqualsSign", Bytes::Utf8, {u"\n"_s}, true, u"[NetConfig]"_s, u"Port = 23745"_s,
             u"Port = 9200"_s},
        Form{"Tabs", Bytes::Utf8, {u"\r\n"_s}, true, u"\t[\tNetConfig\t]\t"_s, u"\tPort\t=\t23745\t"_s,
             u"\tPort\t=\t9200\t"_s},
        Form{"Utf16CarriageReturnsAndBlanks", Bytes::Utf16LE, {u"\r"_s}, true, u"[NetConfig] "_s,
             u"  Port = 23745 "_s, u"  Port = 9200 "_s}),
    [](const testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

struct Unreadable {
    const char* name;
    QByteArray bytes;
    const char* reason;
};

void PrintTo(const Unreadable& file, std::ostream* out)
{
    *out << file.name;
}

class UnreadableSettingsFiles : public testing::TestWithParam<Unreadable> {
protected:
    QString path() const { return folder_.file(QString::fromLatin1(SettingsFile::FileName)); }

    QByteArray fileContent() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempFolder folder_;
};

// What cannot be read whole reads as no file, is named with its reason, and is
// never written over: a write from the part that did read would lose the rest.
TEST_P(UnreadableSettingsFiles, AreRefusedWholeAndLeftAsTheyAre)
{
    const QByteArray bytes = GetParam().bytes;
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const SettingsFile settings(path());
    const Expected<void> readable = settings.checkReadable();
    ASSERT_FALSE(readable);
    EXPECT_EQ(readable.error().description,
              u"The settings file "_s + path() + u" cannot be read: "_s + QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(RegistryModule::GetRegSetting(u"NetConfig"_s, u"Port"_s, u"9678"_s), u"9678"_s);
    EXPECT_FALSE(settings.write(u"NetConfig"_s, u"Port"_s, u"9200"_s));
    SettingsSection batch;
    batch.set(u"PC1"_s, u"40"_s);
    EXPECT_FALSE(settings.writeSection(u"wsViewPositionTop0"_s, batch));
    EXPECT_EQ(fileContent(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, UnreadableSettingsFiles,
    testing::Values(
        Unreadable{"Utf16OfAnOddByteCount", QByteArray("\xFF\xFE[\0N\0]\0\n", 9),
                   "it is UTF-16 with an odd number of bytes (9)"},
        Unreadable{"Utf16WithAnUnpairedSurrogate", QByteArray("\xFE\xFF\0[\xD8\0\0]", 8),
                   "its UTF-16 holds an unpaired surrogate at byte offset 4"},
        Unreadable{"Utf16WithoutByteOrderMark", QByteArray("[\0N\0]\0", 6), "it holds a NUL at byte offset 1"},
        Unreadable{"NulInUtf8", QByteArray("[NetConfig]\nPort=1\0\n", 20), "it holds a NUL at byte offset 18"},
        Unreadable{"NotUtf8AfterUtf8ByteOrderMark", "\xEF\xBB\xBFHeader=Caf\xE9\n",
                   "it is not UTF-8 after its UTF-8 byte-order mark"},
        Unreadable{"Undefined1252Byte81", "Header=Caf\xE9 \x81\n",
                   "byte 0x81 at byte offset 12 is neither UTF-8 nor a character of windows-1252"},
        Unreadable{"Undefined1252Byte8D", "Header=\x8D",
                   "byte 0x8D at byte offset 7 is neither UTF-8 nor a character of windows-1252"},
        Unreadable{"Undefined1252Byte8F", "Header=\x8F",
                   "byte 0x8F at byte offset 7 is neither UTF-8 nor a character of windows-1252"},
        Unreadable{"Undefined1252Byte90", "Header=\x90",
                   "byte 0x90 at byte offset 7 is neither UTF-8 nor a character of windows-1252"},
        Unreadable{"Undefined1252Byte9D", "Header=\x9D",
                   "byte 0x9D at byte offset 7 is neither UTF-8 nor a character of windows-1252"}),
    [](const testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

TEST(SettingsFile, ADirectoryInItsPlaceIsNamedAndStays)
{
    test::TempFolder folder;
    const QString path = folder.file(QString::fromLatin1(SettingsFile::FileName));
    ASSERT_TRUE(QDir().mkdir(path));
    const SettingsFile settings(path);
    const Expected<void> readable = settings.checkReadable();
    ASSERT_FALSE(readable);
    EXPECT_EQ(readable.error().description, u"The settings file "_s + path + u" cannot be read: Is a directory"_s);
    EXPECT_FALSE(settings.write(u"NetConfig"_s, u"Port"_s, u"9200"_s));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(SettingsFile, AMissingFileIsReadableAndTheFirstWriteMakesIt)
{
    test::TempFolder folder;
    const SettingsFile settings(folder.file(QString::fromLatin1(SettingsFile::FileName)));
    EXPECT_TRUE(settings.checkReadable());
    EXPECT_TRUE(settings.write(u"NetConfig"_s, u"Port"_s, u"9200"_s));
    EXPECT_TRUE(settings.checkReadable());
}

// Every byte windows-1252 defines reads as its character and comes back
// unchanged from a write of another value.
TEST(SettingsFile, EveryDefinedByteOfWindows1252SurvivesAWrite)
{
    test::TempFolder folder;
    const QString path = folder.file(QString::fromLatin1(SettingsFile::FileName));
    QByteArray high;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
            high += static_cast<char>(byte);
    const QByteArray before = "[S]\r\nAll=" + high + "\r\nOther=1\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const std::optional<QString> all = SettingsFile(path).read(u"S"_s, u"All"_s);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), high.size());
    EXPECT_EQ(all->front(), QChar(0x20AC));        // 0x80, the euro sign
    EXPECT_EQ((*all)[0x9F - 0x85], QChar(0x0178)); // 0x9F, after five undefined bytes
    EXPECT_EQ(all->back(), QChar(0x00FF));
    ASSERT_TRUE(SettingsFile(path).write(u"S"_s, u"Other"_s, u"2"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[S]\r\nAll=" + high + "\r\nOther=2\r\n");
}

// A character windows-1252 has no byte for would be lost in it: the file
// then becomes UTF-8, every other line as it read.
TEST(SettingsFile, AValueWindows1252CannotHoldTurnsTheFileToUtf8)
{
    test::TempFolder folder;
    const QString path = folder.file(QString::fromLatin1(SettingsFile::FileName));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Header=Caf\xE9 M\xFCller\r\n[Language]\r\nLangID=English\r\n");
    }
    ASSERT_TRUE(SettingsFile(path).write(u"Language"_s, u"LangID"_s, u"Ελληνικά"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), u"Header=Café Müller\r\n[Language]\r\nLangID=Ελληνικά\r\n"_s.toUtf8());
    EXPECT_EQ(SettingsFile(path).read(QString(), u"Header"_s), u"Café Müller"_s);
}

} // namespace
} // namespace ov
