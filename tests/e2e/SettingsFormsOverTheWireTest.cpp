// The real server on settings files as Windows leaves them: it runs on the
// file's ports and keeps the file's form, or, on a file it cannot read whole,
// ends its start naming the file and why, and leaves the file as it was.
#include "common/rpc/ObjectClient.h"
#include "common/settings/SettingsFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderReach.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <unistd.h>

namespace ov {
namespace {

using test::bytesOf;
using test::writeBytes;

using namespace Qt::StringLiterals;

constexpr uid_t UnprivilegedUser = 65534; // nobody
constexpr gid_t UnprivilegedGroup = 65534;

QString settingsPath(const test::ServerUnderTest& server)
{
    return server.file(QString::fromLatin1(SettingsFile::FileName));
}

// The path as the server names it: in the folder of its own program file, links resolved.
QString namedPath(const test::ServerUnderTest& server)
{
    return QDir(QFileInfo(server.folder()).canonicalFilePath()).filePath(QString::fromLatin1(SettingsFile::FileName));
}

bool portOpen(std::uint16_t port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

QByteArray utf16LE(const QString& text)
{
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

struct WindowsForm {
    const char* name;
    QString lineEnd;
    std::function<QByteArray(const QString&)> encode;
    QString endOfFile; // after the last line
};

// The file's lines: a note, headers with a note after them, blanks around "=".
QStringList windowsLines(const test::ServerUnderTest& server)
{
    return {u"; Orvane server, brought from Windows"_s,
            u"[NetConfig]   ; ports of this cafe"_s,
            u"Port = %1"_s.arg(server.tcpPort()),
            u"HTTPPort = %1"_s.arg(server.httpPort()),
            u"Server=127.0.0.1"_s,
            QString(),
            u"[OVConnection] ; console link"_s,
            u"Note=Café Müller"_s};
}

QString joined(const QStringList& lines, const QString& end)
{
    QString text;
    for (const QString& line : lines)
        text += line + end;
    return text;
}

// The server listens on the file's workstation and web ports and stores its
// access code in the file's own [OVConnection] section, though its header
// carries a note; the file keeps its encoding, line ends, notes, spacing and
// Ctrl-Z, and gains only the code the first start writes.
TEST(SettingsFormsOverTheWire, TheServerRunsOnAWindowsSettingsFileAndKeepsItsForm)
{
    const WindowsForm forms[] = {
        {"UTF-16 with a byte-order mark and CRLF", u"\r\n"_s, utf16LE, QString()},
        {"UTF-8 with carriage returns only", u"\r"_s, [](const QString& text) { return text.toUtf8(); }, QString()},
        {"UTF-8 with CRLF and a Ctrl-Z at its end", u"\r\n"_s, [](const QString& text) { return text.toUtf8(); },
         u"\x1A"_s},
    };
    for (const WindowsForm& form : forms) {
        SCOPED_TRACE(form.name);
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        QStringList lines = windowsLines(server);
        ASSERT_TRUE(writeBytes(settingsPath(server), form.encode(joined(lines, form.lineEnd) + form.endOfFile)));

        ASSERT_TRUE(server.start()) << server.output().toStdString();
        EXPECT_TRUE(portOpen(server.tcpPort()));
        EXPECT_TRUE(test::RawHttpClient::exchange(server.httpPort(), "GET", "/").has_value());
        const QString code = server.accessCode();
        ASSERT_GE(code.size(), 32);
        rpc::ObjectClient client;
        ASSERT_TRUE(client.connectToServer(server.socketPath(), code));
        EXPECT_TRUE(client.create(u"OVServer2004.OVConnection"_s).ok());
        client.disconnectFromServer();
        ASSERT_TRUE(server.terminate());

        lines.append(u"AccessCode="_s + code);
        EXPECT_EQ(bytesOf(settingsPath(server)), form.encode(joined(lines, form.lineEnd) + form.endOfFile));
    }
}

struct UnreadableSettings {
    const char* name;
    // Puts the file in place; false when it could not.
    std::function<bool(test::ServerUnderTest&)> make;
    QString reason;
};

bool giveToUnprivilegedUser(const QString& path)
{
    return ::chown(QFile::encodeName(path).constData(), UnprivilegedUser, UnprivilegedGroup) == 0;
}

// Root reads a file of mode 000: as root the server runs as an unprivileged
// user that owns the folder and the file and has no right to read it.
bool noReadRight(test::ServerUnderTest& server)
{
    const QString path = settingsPath(server);
    if (::geteuid() == 0) {
        if (!giveToUnprivilegedUser(server.folder()) || !giveToUnprivilegedUser(path))
            return false;
        server.runAs(UnprivilegedUser, UnprivilegedGroup);
    }
    return QFile::setPermissions(path, QFileDevice::WriteOwner);
}

// A settings file that is there and cannot be read whole ends the start with
// exit code 1, names the file and the reason, opens nothing and is left as it was.
TEST(SettingsFormsOverTheWire, ASettingsFileThatCannotBeReadEndsTheStartNamingItAndStaysAsItWas)
{
    const UnreadableSettings cases[] = {
        {"a directory",
         [](test::ServerUnderTest& server) {
             return QFile::remove(settingsPath(server)) && QDir().mkdir(settingsPath(server));
         },
         u"Is a directory"_s},
        {"no right to read it", noReadRight, u"Permission denied"_s},
        {"UTF-16 of an odd byte count",
         [](test::ServerUnderTest& server) { return writeBytes(settingsPath(server), utf16LE(u"[NetConfig]"_s) + 'x'); },
         u"it is UTF-16 with an odd number of bytes (25)"_s},
        {"a byte windows-1252 leaves undefined",
         [](test::ServerUnderTest& server) { return writeBytes(settingsPath(server), "Note=Caf\xE9\x81\n"); },
         u"byte 0x81 at byte offset 9 is neither UTF-8 nor a character of windows-1252"_s},
    };
    for (const UnreadableSettings& c : cases) {
        SCOPED_TRACE(c.name);
        test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
        if (c.name == std::string("no right to read it") && ::geteuid() == 0 && !test::othersReach(server.folder())) {
            std::cout << "skipped " << c.name << ": the temporary folder is out of other users' reach\n";
            continue;
        }
        ASSERT_TRUE(c.make(server));
        const QByteArray before = bytesOf(settingsPath(server));

        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        EXPECT_TRUE(output.contains(u"OV Server: The settings file "_s + namedPath(server) + u" cannot be read: "_s
                                    + c.reason))
            << output.toStdString();
        EXPECT_FALSE(output.contains(u"running"_s)) << output.toStdString();
        EXPECT_FALSE(QFile::exists(server.socketPath()));
        EXPECT_FALSE(QFile::exists(server.file(u"ov2004.mdb"_s)));
        EXPECT_EQ(bytesOf(settingsPath(server)), before);
        EXPECT_EQ(QFileInfo(settingsPath(server)).isDir(), c.name == std::string("a directory"));
    }
}

// A start that cannot store what it writes would say it runs while no console
// or page knows its access code, or while its web port is known nowhere: it
// ends with exit code 1 and names the file before it says "running". A
// read-only file that already holds all of it is no fault.
TEST(SettingsFormsOverTheWire, AReadOnlySettingsFileEndsTheStartOnlyWhenTheStartMustWriteToIt)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    {
        test::ReadOnlyFile readOnly(settingsPath(server));
        if (!readOnly.readOnly())
            GTEST_SKIP() << "no file this process cannot write";
        const QByteArray before = bytesOf(settingsPath(server));
        EXPECT_FALSE(server.start());
        ASSERT_TRUE(server.waitForExit());
        EXPECT_EQ(server.exitCode(), 1);
        const QString output = server.output();
        EXPECT_TRUE(output.contains(u"OV Server: The access code cannot be stored: The settings file "_s
                                    + namedPath(server) + u" cannot be written: "_s))
            << output.toStdString();
        EXPECT_FALSE(output.contains(u"running"_s)) << output.toStdString();
        EXPECT_FALSE(portOpen(server.tcpPort()));
        EXPECT_EQ(bytesOf(settingsPath(server)), before);
    }

    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ASSERT_TRUE(server.terminate());
    {
        test::ReadOnlyFile readOnly(settingsPath(server));
        ASSERT_TRUE(readOnly.readOnly());
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_TRUE(server.terminate());
    }

    // The web port written with a leading zero is bound as the number, which the start writes back.
    const QString port = QString::number(server.httpPort());
    server.setSetting(u"NetConfig"_s, u"HTTPPort"_s, u"0"_s + port);
    test::ReadOnlyFile readOnly(settingsPath(server));
    ASSERT_TRUE(readOnly.readOnly());
    EXPECT_FALSE(server.start());
    ASSERT_TRUE(server.waitForExit());
    EXPECT_EQ(server.exitCode(), 1);
    const QString output = server.output();
    EXPECT_TRUE(output.contains(u"OV Server: The web port "_s + port + u" cannot be stored: The settings file "_s
                                + namedPath(server) + u" cannot be written: "_s))
        << output.toStdString();
    EXPECT_FALSE(output.contains(u"running"_s)) << output.toStdString();
}

} // namespace
} // namespace ov
