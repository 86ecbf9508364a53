// Lines of the settings file as a cafe's editor saves them: a note after a
// header, backslashes, quotes and a Ctrl-Z read as the file's rules say, and
// what a write puts in a line reads back as it was given.
#include "common/settings/SettingsFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

class SettingsLines : public testing::Test {
protected:
    QString path() const { return folder_.file(QString::fromLatin1(SettingsFile::FileName)); }

    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray fileContent() const { return test::bytesOf(path()); }

    std::optional<QString> read(const QString& section, const QString& name) const
    {
        return SettingsFile(path()).read(section, name);
    }

    test::TempFolder folder_;
};

struct Read {
    const char* file;
    const char* section;
    const char* name;
    std::optional<QString> value;
};

TEST_F(SettingsLines, ReadAsTheWindowsReadersReadThem)
{
    const Read cases[] = {
        // A header is the text up to the line's last "]"; what follows it is a note.
        {"[NetConfig]   ; ports of this cafe\r\nHTTPPort=22678\r\n", "NetConfig", "HTTPPort", u"22678"_s},
        {"[OVConnection] ; console link\r\nAccessCode=cafe1234\r\n", "OVConnection", "AccessCode", u"cafe1234"_s},
        {"[NetConfig];x\nPort=1\n", "NetConfig", "Port", u"1"_s},
        {"[Net]Config]\nPort=1\n", "Net]Config", "Port", u"1"_s},
        {"[NetConfig] ; [old] ports\nPort=1\n", "NetConfig] ; [old", "Port", u"1"_s},
        // Without a "]" the line is no header: its entries stay in the section before.
        {"[A]\n[NetConfig\nPort=1\n", "A", "Port", u"1"_s},
        {"[A]\n[NetConfig\nPort=1\n", "NetConfig", "Port", std::nullopt},
        // A backslash is a character like any other.
        {"[NetConfig]\nServer=\\\\CAFE-SRV\\new\n", "NetConfig", "Server", u"\\\\CAFE-SRV\\new"_s},
        {"[S]\nPath=C:\\tmp\\new\\0x\n", "S", "Path", u"C:\\tmp\\new\\0x"_s},
        {"[S]\nEnd=ends\\\n", "S", "End", u"ends\\"_s},
        {"[S]\nA\\=b=1\n", "S", "A\\", u"b=1"_s},
        // One pair of matching quotes is taken off, and only one.
        {"[OVConnection]\nAccessCode=\"cafe1234\"\n", "OVConnection", "AccessCode", u"cafe1234"_s},
        {"[S]\nK = 'single' \n", "S", "K", u"single"_s},
        {"[S]\nK=\" padded \"\n", "S", "K", u" padded "_s},
        {"[S]\nK=\"\"twice\"\"\n", "S", "K", u"\"twice\""_s},
        {"[S]\nK=\"\"\n", "S", "K", QString()},
        {"[S]\nK=\"mixed'\n", "S", "K", u"\"mixed'"_s},
        {"[S]\nK=\"\n", "S", "K", u"\""_s},
        {"[S]\nK=say \"hi\"\n", "S", "K", u"say \"hi\""_s},
        // A note after a value is part of it.
        {"[S]\nK=a ; not a note\n", "S", "K", u"a ; not a note"_s},
        // A Ctrl-Z ends the file.
        {"[OVConnection]\r\nAccessCode=cafe1234\x1A", "OVConnection", "AccessCode", u"cafe1234"_s},
        {"[S]\r\nA=1\r\n\x1A[T]\r\nB=2\r\n", "T", "B", std::nullopt},
        {"[S]\r\nA=1\x1A\r\nB=2\r\n", "S", "B", std::nullopt},
    };
    for (const Read& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file);
        EXPECT_EQ(read(QString::fromLatin1(c.section), QString::fromLatin1(c.name)), c.value);
    }
}

struct Written {
    QString value;
    const char* line; // the entry's line as the file then holds it
};

TEST_F(SettingsLines, WhatAWriteLeavesReadsBackAsItWasGiven)
{
    const Written cases[] = {
        {u"\\\\CAFE-SRV\\new"_s, "K=\\\\CAFE-SRV\\new"},
        {u"C:\\tmp\\new\\0x"_s, "K=C:\\tmp\\new\\0x"},
        {u" padded "_s, "K=\" padded \""},
        {u"\ttabbed"_s, "K=\"\ttabbed\""},
        {u"   "_s, "K=\"   \""},
        {u"\"quoted\""_s, "K=\"\"quoted\"\""},
        {u"'single'"_s, "K=\"'single'\""},
        {u"\"mixed'"_s, "K=\"mixed'"},
        {u"\""_s, "K=\""},
        {u"a=b"_s, "K=a=b"},
        {u"[S]"_s, "K=[S]"},
        {QString(), "K="},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile("[S]\r\nK=old\r\n");
        ASSERT_TRUE(SettingsFile(path()).write(u"S"_s, u"K"_s, c.value));
        EXPECT_EQ(fileContent(), "[S]\r\n" + QByteArray(c.line) + "\r\n");
        EXPECT_EQ(read(u"S"_s, u"K"_s), c.value);
    }
}

// A write to a section whose header carries a note changes that section: no
// second header is added, which every later read would pass over.
TEST_F(SettingsLines, AWriteFindsASectionWhoseHeaderCarriesANote)
{
    writeFile("[NetConfig]   ; ports of this cafe\r\nPort=23745\r\n");
    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"HTTPPort"_s, u"8001"_s));
    ASSERT_TRUE(SettingsFile(path()).write(u"NetConfig"_s, u"Port"_s, u"23746"_s));
    EXPECT_EQ(fileContent(), "[NetConfig]   ; ports of this cafe\r\nPort=23746\r\nHTTPPort=8001\r\n");
}

// What follows a Ctrl-Z is kept as it is, after every line a write adds.
TEST_F(SettingsLines, AWriteAddsItsLinesBeforeTheCtrlZ)
{
    writeFile("[S]\r\nA=1\x1A\r\nold tail");
    ASSERT_TRUE(SettingsFile(path()).write(u"S"_s, u"B"_s, u"2"_s));
    ASSERT_TRUE(SettingsFile(path()).write(u"T"_s, u"C"_s, u"3"_s));
    ASSERT_TRUE(SettingsFile(path()).write(u"S"_s, u"A"_s, u"0"_s));
    EXPECT_EQ(fileContent(), "[S]\r\nA=0\r\nB=2\r\n[T]\r\nC=3\r\n\x1A\r\nold tail");
    EXPECT_EQ(read(u"T"_s, u"C"_s), u"3"_s);
}

struct Refused {
    QString section;
    QString name;
    QString value;
    const char* why;
};

// What no line can hold is refused, with the file named and why, and the file
// stays as it was.
TEST_F(SettingsLines, WhatNoLineCanHoldIsRefusedAndTheFileStays)
{
    const Refused cases[] = {
        {u"S"_s, u"K"_s, u"first\r\nsecond"_s, "the value of [S] K cannot be written: it holds a line break"},
        {u"S"_s, u"K"_s, u"first\nsecond"_s, "the value of [S] K cannot be written: it holds a line break"},
        {u"S"_s, u"K"_s, u"nul\0inside"_s, "the value of [S] K cannot be written: it holds a NUL"},
        {u"S"_s, u"K"_s, u"end\x1A"_s, "the value of [S] K cannot be written: it holds a Ctrl-Z, which ends the file"},
        {u"S"_s, u"PC=1"_s, u"1"_s, "the name of [S] PC=1 cannot be written: it holds \"=\""},
        {u"S"_s, u"[PC2]"_s, u"1"_s, "the name of [S] [PC2] cannot be written: it begins with \"[\""},
        {u"S"_s, u" PC3"_s, u"1"_s, "the name of [S]  PC3 cannot be written: it begins or ends with a blank"},
        {u"S"_s, QString(), u"1"_s, "the name of [S]  cannot be written: it is empty"},
        {u"S\n"_s, u"K"_s, u"1"_s, "the section name [S\n] cannot be written: it holds a line break"},
        {u" S"_s, u"K"_s, u"1"_s, "the section name [ S] cannot be written: it begins or ends with a blank"},
    };
    const QByteArray before = "[S]\r\nK=old\r\n";
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile(before);
        const Expected<void> written = SettingsFile(path()).write(c.section, c.name, c.value);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().description,
                  u"The settings file "_s + path() + u" cannot be written: "_s + QString::fromUtf8(c.why));
        EXPECT_EQ(fileContent(), before);
    }
}

// The backslash forms the programs wrote before read as they stand; a new
// write of the value puts it plain.
TEST_F(SettingsLines, AValueWrittenInTheOldEscapedFormReadsAsItStands)
{
    writeFile("[ReceiptPrinting]\nPrinter=\\\\\\\\SRV\\\\Desk\n");
    EXPECT_EQ(read(u"ReceiptPrinting"_s, u"Printer"_s), u"\\\\\\\\SRV\\\\Desk"_s);
    ASSERT_TRUE(SettingsFile(path()).write(u"ReceiptPrinting"_s, u"Printer"_s, u"\\\\SRV\\Desk"_s));
    EXPECT_EQ(fileContent(), "[ReceiptPrinting]\nPrinter=\\\\SRV\\Desk\n");
}

// The example file of docs/settings.md, as a Windows editor saves it, reads as the page says.
TEST_F(SettingsLines, TheSettingsPagesExampleFileReadsAsThePageSays)
{
    QFile page(QStringLiteral(OV_SETTINGS_DOC));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    const qsizetype start = text.indexOf(u"A file as Notepad saves it on Windows"_s);
    ASSERT_GE(start, 0);
    QStringList lines;
    for (const QString& line : text.mid(text.indexOf(u"\n\n"_s, start) + 2).split(u'\n')) {
        if (!line.startsWith(u"    "_s))
            break;
        lines << line.mid(4);
    }
    ASSERT_GE(lines.size(), 5);
    writeFile((lines.join(u"\r\n"_s) + u"\r\n\x1A"_s).toUtf8());
    EXPECT_EQ(read(u"NetConfig"_s, u"Port"_s), u"23745"_s);
    EXPECT_EQ(read(u"NetConfig"_s, u"Server"_s), u"\\\\CAFE-SRV"_s);
    EXPECT_EQ(read(u"OVConnection"_s, u"AccessCode"_s), u"0123456789abcdef0123456789abcdef0123456789abcdef"_s);
    EXPECT_EQ(read(u"ReceiptPrinting"_s, u"Printer"_s), u"Desk printer"_s);
}

} // namespace
} // namespace ov
