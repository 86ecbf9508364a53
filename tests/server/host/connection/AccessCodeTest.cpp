/*
 * Checks the access code kept in the settings, the address used to register with the central
 * server, the folder limit on further database connections, and the file names the server reserves
 * for itself. The settings and the program folder follow the TempFolder made last, so a second one
 * acts as another installation and the order in which folders are made matters.
 */
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "server/datastore/ServerOwnFiles.h"
#include "server/host/connection/AccessCode.h"
#include "server/host/process/CentralRegistration.h"
#include "server/host/connection/ProcessBackend.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/process/SingleInstanceGuard.h"
#include "server/services/KeptJournal.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string_view>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

TEST(AccessCode, TheFirstStartGeneratesACodeThatLaterStartsKeep)
{
    test::TempFolder folder;
    const Expected<AccessCode> first = AccessCode::loadOrCreate();
    ASSERT_TRUE(first);
    // Read from the settings directly, so the later checks compare with the stored text and not
    // just with another loaded object.
    const QString stored = RegistryModule::GetRegSetting(u"OVConnection"_s, u"AccessCode"_s, {});
    EXPECT_GE(stored.size(), 32);
    EXPECT_TRUE(first->matches(stored));
    ASSERT_TRUE(AccessCode::loadOrCreate());
    EXPECT_TRUE(AccessCode::loadOrCreate()->matches(stored));

    test::TempFolder other;
    ASSERT_TRUE(AccessCode::loadOrCreate());
    EXPECT_FALSE(AccessCode::loadOrCreate()->matches(stored)); // each installation has its own
}

TEST(AccessCode, OnlyTheExactCodeMatches)
{
    const AccessCode code(u"Abc123"_s);
    // Differs in case, is one character short, one too long, null, or has a leading space: neither
    // trimming nor prefix matching is allowed.
    for (const QString& candidate : {u"abc123"_s, u"Abc12"_s, u"Abc1234"_s, QString(), u" Abc123"_s})
        EXPECT_FALSE(code.matches(candidate)) << candidate.toStdString();
    EXPECT_TRUE(code.matches(u"Abc123"_s));
    // An unset code matches nothing, not even an equal empty candidate, which a plain comparison
    // would let in.
    EXPECT_FALSE(AccessCode(QString()).matches(QString()));
}

TEST(CentralRegistration, TheAddressCarriesTheSiteValuesEncodedInTheirOrder)
{
    // Left raw, the & and = in the site name would start a new query parameter; they must arrive
    // as %26 and %3D.
    const QUrl url = CentralRegistration::address(u"central.example"_s, 8080, u"My Site&x=1"_s, u"10.0.0.5"_s, u"8001"_s);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(),
              "http://central.example:8080/LS/RegisterLocalServer.asp"
              "?localServerName=My%20Site%26x%3D1&localServerAddress=10.0.0.5&localServerHttpPort=8001");
}

TEST(ProcessBackend, FurtherConnectionsOpenOnlyFilesInsideTheProgramFolder)
{
    test::TempFolder folder;
    QDir(folder.path()).mkdir(u"backups"_s);
    const QString inside = folder.file(u"backups/copy.mdb"_s);
    // The files must exist, since a missing one is refused even inside the folder, as the last
    // check shows.
    QFile(inside).open(QIODevice::WriteOnly);
    test::TempFolder elsewhere; // also becomes the program folder while it lives
    QFile(elsewhere.file(u"outside.mdb"_s)).open(QIODevice::WriteOnly);
    // The last folder created is the program folder: check from its point of view.
    EXPECT_TRUE(ProcessBackend::insideProgramFolder(elsewhere.file(u"outside.mdb"_s)));
    EXPECT_FALSE(ProcessBackend::insideProgramFolder(inside));
    // This path begins with the program folder's own path and then climbs out through "..", so
    // comparing prefixes alone would accept it.
    EXPECT_FALSE(ProcessBackend::insideProgramFolder(elsewhere.path() + u"/../"_s + QFileInfo(folder.path()).fileName() + u"/backups/copy.mdb"_s));
    EXPECT_FALSE(ProcessBackend::insideProgramFolder(elsewhere.file(u"missing.mdb"_s)));
}

// The names the data objects keep away from are those of the files the server makes.
static_assert(std::string_view(ServerOwnFiles::LockFileName) == SingleInstanceGuard::LockFileName);
// string_view compares the characters, not addresses, and does so at compile time: changing one
// constant without the other stops the build.
static_assert(std::string_view(ServerOwnFiles::ObjectSocketName) == ServerProcess::ObjectSocketName);

TEST(ProcessBackend, TheServersOwnFilesAreThoseItMakesBesideItsDatabase)
{
    const QString database = QString::fromLatin1(OVdb::DatabaseFileName);
    // The names are built from the constants of the classes concerned, so a changed suffix that
    // isOwnName() does not know fails here.
    const QString journal = KeptJournal::pathFor(database);
    for (const QString& name : {journal, journal + QLatin1StringView(KeptJournal::SpareSuffix),
                                journal + QLatin1StringView(KeptJournal::DamagedSuffix),
                                journal + QLatin1StringView(KeptJournal::ForeignSuffix), database + u"-wal"_s,
                                QString::fromLatin1(SettingsFile::FileName)})
        EXPECT_TRUE(ServerOwnFiles::isOwnName(name)) << name.toStdString();
    // The database is not one of them, though its name begins the -wal name above.
    EXPECT_FALSE(ServerOwnFiles::isOwnName(database));
}

} // namespace
} // namespace ov
