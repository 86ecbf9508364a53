// The server's own files in its program folder are neither attached nor opened
// through the data objects, however a path names them; a database file of a
// page's own beside them is, as ever.
#include "tests/support/StoreFixture.h"

#include "server/datastore/ProgramFolderFile.h"
#include "server/datastore/ServerOwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace ov::test {
namespace {

const QString OwnText = q("one of the server's own");

class ServerOwnFilesTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        page = otherConnection();
        page->confineToPage();
        server = otherConnection();
        // Each a database of its own where the server keeps no file of that
        // name now, so that only the rule keeps a statement from it. The
        // journal is empty, as the engine takes an empty file for an empty
        // database and passes over an empty journal.
        for (const char* name : {"ov2004.mdb-kept", "ov2004.mdb-kept-new", "ov2004.conf", "OVServer2004.lock",
                                 "OV2004.MDB-KEPT-FOREIGN", "other.mdb"})
            makeDatabase(q(name));
        ASSERT_TRUE(QFile(folder.file(q("ov2004.mdb-journal"))).open(QIODevice::WriteOnly));
        ASSERT_TRUE(bindSocket(folder.file(q("OVServer2004.sock"))));
        ASSERT_TRUE(QDir(folder.path()).mkdir(q("sub")));
        ASSERT_TRUE(QFile::link(folder.file(q("ov2004.mdb-kept-new")), folder.file(q("link.mdb"))));
        ASSERT_EQ(::link(QFile::encodeName(folder.file(q("OVServer2004.lock"))).constData(),
                         QFile::encodeName(folder.file(q("hard.mdb"))).constData()), 0);
        ASSERT_EQ(::link(QFile::encodeName(folder.file(q("ov2004.conf"))).constData(),
                         QFile::encodeName(folder.file(q("sub/hard.mdb"))).constData()), 0);
        ASSERT_TRUE(QFileInfo::exists(folder.file(q("ov2004.mdb-wal"))));
        ASSERT_TRUE(QFileInfo::exists(folder.file(q("ov2004.mdb-shm"))));
    }

    void TearDown() override
    {
        if (socket_ >= 0)
            ::close(socket_);
    }

    void makeDatabase(const QString& name)
    {
        const ConnectionPtr made = Connection::create();
        ASSERT_TRUE(made->create(folder.file(name))) << made->lastError().toString().toStdString();
        ASSERT_TRUE(made->executeScript(q("PRAGMA journal_mode = DELETE; CREATE TABLE t (x)")));
    }

    bool bindSocket(const QString& path)
    {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (socket_ < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        return ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    // What attaching the file does on a connection: 0 when it is attached.
    static Failure attached(const ConnectionPtr& c, const QString& file)
    {
        QString quoted = file;
        const RecordsetPtr rs = c->execute(q("ATTACH '%1' AS o").arg(quoted.replace(u'\'', q("''"))));
        if (!rs->isOpen())
            return c->lastError();
        c->executeScript(q("DETACH o"));
        return {};
    }

    ConnectionPtr page;
    ConnectionPtr server;

private:
    int socket_ = -1;
};

// Each spelling of each own file, on each way in: ATTACH on a page's
// connection and on the server's, a connection's Open and ConnectionString.
TEST_F(ServerOwnFilesTest, NoWayInReachesTheServersOwnFilesHoweverTheyAreNamed)
{
    const char* own[] = {
        "ov2004.mdb-wal",      "ov2004.mdb-shm",   "ov2004.mdb-journal",      "ov2004.mdb-kept",
        "ov2004.mdb-kept-new", "ov2004.conf",      "OVServer2004.lock",       "OVServer2004.sock",
        "./ov2004.mdb-kept",   "sub/../ov2004.conf", "OV2004.MDB-KEPT-FOREIGN", "link.mdb",
        "hard.mdb",            "sub/hard.mdb",
    };
    for (const char* name : own) {
        SCOPED_TRACE(name);
        const QString file = folder.path() + u'/' + q(name);
        for (const ConnectionPtr& c : {page, server}) {
            const Failure attach = attached(c, file);
            EXPECT_EQ(attach.code, SQLITE_AUTH) << attach.toString().toStdString();
            EXPECT_TRUE(attach.description.startsWith(q("ATTACH is refused: '%1' is ").arg(file)))
                << attach.toString().toStdString();
            EXPECT_TRUE(attach.description.contains(OwnText)) << attach.toString().toStdString();
        }
        const ConnectionPtr opened = Connection::create();
        const DispatchResult open = opened->call(q("Open"), {Variant(file)});
        EXPECT_FALSE(open.ok());
        EXPECT_EQ(open.error().code, SQLITE_CANTOPEN);
        EXPECT_EQ(open.error().description,
                  q("The file '%1' is one of the server's own (its database's journals, its kept writes, its "
                    "settings, its lock or its socket): the data objects open only a database file.")
                      .arg(file));
        EXPECT_FALSE(opened->isOpen());
        const DispatchResult named = opened->let(q("ConnectionString"), Variant(file));
        EXPECT_EQ(named.error().code, SQLITE_CANTOPEN);
        EXPECT_TRUE(named.error().description.contains(OwnText));
    }
}

// The database itself and a page's own database file beside it are attached
// and opened as ever, by any spelling that leads inside.
TEST_F(ServerOwnFilesTest, TheDatabaseAndAPagesOwnFilesAreReachedAsEver)
{
    for (const char* name : {"ov2004.mdb", "other.mdb", "sub/../other.mdb", "./other.mdb"}) {
        SCOPED_TRACE(name);
        const QString file = folder.path() + u'/' + q(name);
        for (const ConnectionPtr& c : {page, server}) {
            const Failure attach = attached(c, file);
            EXPECT_FALSE(attach.isSet()) << attach.toString().toStdString();
        }
        const ConnectionPtr opened = Connection::create();
        const DispatchResult open = opened->call(q("Open"), {Variant(file)});
        EXPECT_TRUE(open.ok()) << open.error().toString().toStdString();
        EXPECT_TRUE(opened->isOpen());
    }
}

// A folder that carries an own name is a folder, no file of the server's:
// the data objects refuse it as no file.
TEST_F(ServerOwnFilesTest, AFolderOfAnOwnNameIsNoFileOfTheServers)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(q("ov2004.mdb-folder")));
    const QString path = folder.file(q("ov2004.mdb-folder"));
    EXPECT_FALSE(ServerOwnFiles::includes(path));
    EXPECT_EQ(ProgramFolderFile::of(path), ProgramFolderFile::Place::NotAFile);
    EXPECT_TRUE(ServerOwnFiles::includes(folder.file(q("hard.mdb")))) << "a second hard link of the lock is";
}

// Which names of the program folder are the server's own, whatever their case.
TEST(ServerOwnFileNames, AreTheDatabasesCompanionsTheSettingsTheLockAndTheSocket)
{
    const struct {
        const char* name;
        bool own;
    } cases[] = {
        {"ov2004.mdb-wal", true},     {"OV2004.MDB-SHM", true},      {"ov2004.mdb-kept-damaged", true},
        {"ov2004.conf", true},        {"ov2004.conf.lock", true},    {"OVServer2004.lock", true},
        {"ovserver2004.SOCK", true},  {"ov2004.mdb", false},         {"ov2004.mdbx", false},
        {"ov2004_20260101.mdb", false}, {"OVServer2004", false},     {"other.mdb-wal", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerOwnFiles::isOwnName(q(c.name)), c.own) << c.name;
}

} // namespace
} // namespace ov::test
