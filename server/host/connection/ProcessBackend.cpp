/*
 * Carries out OVConnection's requests on the objects that ServerProcess holds, looking them up at
 * the moment of the call. Many of those pointers may be null, and the methods then give a null
 * pointer, an empty text or list, or do nothing. Connections and page stores are made anew for
 * each call, while the maintenance object is built on first use and stored back in the process.
 * That stored object is also what openConnection consults before it opens a file.
 */
#include "server/host/connection/ProcessBackend.h"

#include "common/settings/ProgramFolder.h"
#include "server/datastore/OVLngMessages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/datastore/ProgramFolderFile.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "server/host/maintenance/HeldDatabaseFile.h"
#include "server/host/maintenance/LeftBills.h"
#include "server/host/maintenance/PageStore.h"
#include "server/host/process/ProcessHostServices.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/timers/TestHooks.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/ServiceOrders.h"
#include "server/services/HostServices.h"
#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/OvApplication.h"
#include "server/sync/SiteExchange.h"
#include "server/sync/SynchCounters.h"

#include <QFileInfo>
#include <QDir>

namespace ov {

using namespace Qt::StringLiterals;

bool ProcessBackend::loading() const
{
    return process_.loading;
}

bool ProcessBackend::accessCodeMatches(const QString& code) const
{
    // With no access code object loaded no code matches, not even an empty one.
    return process_.accessCode && process_.accessCode->matches(code);
}

DispatchPtr ProcessBackend::hub()
{
    return process_.hub;
}

DispatchPtr ProcessBackend::database()
{
    return process_.database;
}

DispatchPtr ProcessBackend::centralServer()
{
    // Only the hub is tested for null: its exchange() must exist whenever the hub does.
    return process_.hub ? process_.hub->exchange()->multiSite() : nullptr;
}

bool ProcessBackend::insideProgramFolder(const QString& filePath)
{
    return ProgramFolderFile::holds(filePath);
}

DispatchPtr ProcessBackend::openConnection(const QString& filePath)
{
    // The caller gets a connection object even when nothing was opened, so failure shows in its
    // error and not as a null pointer. The path is judged first, so a refused path gives that
    // reason even while maintenance is copying.
    ConnectionPtr connection = Connection::create();
    // A refusal is kept as the connection's error, for the caller to give, in
    // the number and words of Connection.Open's.
    if (const std::optional<Failure> refused = Connection::refusalToOpen(filePath))
        connection->setError(*refused);
    else if (heldByMaintenance(filePath))
        connection->setError(HeldDatabaseFile::refusal());
    else
        connection->open(filePath);
    return connection;
}

// The file a compaction or restore holds: an open would wait for it on the loop.
bool ProcessBackend::heldByMaintenance(const QString& filePath) const
{
    // Without a maintenance object no copy can be running, and without a database there is no
    // connection string to compare with. The tests run in this order so that each pointer is
    // checked before it is used.
    if (!process_.maintenance || !process_.maintenance->copying() || !process_.database)
        return false;
    return HeldDatabaseFile::isDatabaseFile(filePath, process_.database->cnn->connectionString());
}

QString ProcessBackend::activeCharset(const QString& language) const
{
    return process_.database ? process_.database->ActiveCharset(language) : QString();
}

DispatchPtr ProcessBackend::webEncodings()
{
    return process_.webEncodings;
}

void ProcessBackend::reloadPriceLists()
{
    if (process_.priceLists)
        process_.priceLists->Populate();
}

void ProcessBackend::reloadApplications()
{
    if (process_.applications)
        process_.applications->PopulateFromDatabase();
}

void ProcessBackend::reloadRates()
{
    if (process_.logonProfiles)
        process_.logonProfiles->PopulateFromDatabase();
}

void ProcessBackend::reloadSecurityProfile()
{
    // The profiles are read again before the names are cleared, so a send that follows a cleared
    // name comes after the reload.
    if (process_.securityProfiles)
        process_.securityProfiles->Populate();
    // An emptied profile name makes each workstation's next send go out.
    if (process_.hub)
        for (const auto& ws : process_.hub->snapshot())
            ws->ActiveProfile.clear();
}

void ProcessBackend::reloadAdvertisementProfiles()
{
    if (process_.advertisementProfiles)
        process_.advertisementProfiles->Populate();
    // Runs after Populate, so that the workstations are sent to only once the profiles have been
    // read again.
    if (process_.hub)
        for (const auto& ws : process_.hub->snapshot())
            ws->SendAdvertisementProfile();
}

void ProcessBackend::reloadWorkstationGroups()
{
    if (process_.hub)
        for (const auto& ws : process_.hub->snapshot())
            ws->LoadWorkstationSettings();
}

// Brings a loaded window forward; a server started without one stays without.
void ProcessBackend::showServerWindow()
{
    if (ServerWindowHost* window = process_.hostServices ? process_.hostServices->serverWindow() : nullptr)
        window->restore();
}

QString ProcessBackend::message(const QString& key) const
{
    return process_.lngMessages ? process_.lngMessages->Item(key) : QString();
}

QString ProcessBackend::loadedLanguageMessage(const QString& key) const
{
    // Item() above needs only the message object; this lookup also needs AllMessages(), which may
    // be null and then gives an empty text.
    if (!process_.lngMessages || !process_.lngMessages->AllMessages())
        return QString();
    return process_.lngMessages->AllMessages()->text(key);
}

std::optional<std::vector<OpenWindow>> ProcessBackend::openWindows(const QString& wsName) const
{
    const auto ws = process_.hub ? process_.hub->Item(wsName) : nullptr;
    // No value means that the hub or the station was not found. A known station without open
    // windows gives an empty list instead, so callers can tell the two apart.
    if (!ws)
        return std::nullopt;
    std::vector<OpenWindow> windows;
    if (ws->openApplications)
        for (const auto& app : ws->openApplications->NewEnum())
            windows.push_back({app->hwnd, app->Description, app->Title});
    return windows;
}

std::vector<PendingOrder> ProcessBackend::pendingOrders() const
{
    std::vector<PendingOrder> pending;
    if (!process_.hub)
        return pending;
    // The fields are filled by position, so this list must keep the order in which PendingOrder
    // declares them. Swapping two of the same type would still compile and put values in the wrong
    // fields.
    for (const auto& order : process_.hub->orders().list().NewEnum())
        pending.push_back({order->sBillID, order->sWsName, order->sCustomer, order->ServiceId, order->sDescription,
                           order->sQuantity, order->sType, order->sUnit, order->sRate, order->sTax, order->sDevice,
                           order->ServiceKey, order->ShowInList});
    return pending;
}

SynchCounters& ProcessBackend::counters()
{
    // There is no null case to return here, so process_.counters must be set before the first
    // call.
    return *process_.counters;
}

} // namespace ov

namespace ov {

using namespace Qt::StringLiterals;

QString ProcessBackend::htmlRoot()
{
    return ProgramFolder::file(QStringLiteral("html"));
}

DatabaseMaintenance* ProcessBackend::databaseMaintenance()
{
    if (!process_.database)
        return nullptr;
    // Later calls return the same object, with the callbacks given to it at first. The process
    // owns it; the caller only borrows the pointer.
    if (!process_.maintenance)
        process_.maintenance = makeMaintenance();
    return process_.maintenance.get();
}

std::unique_ptr<DatabaseMaintenance> ProcessBackend::makeMaintenance()
{
    // The callbacks hold their own share of the hub, which keeps it alive as long as they exist.
    // They keep the hub of this moment: if it is null now, runningSessions stays an empty list
    // even when process_.hub is set later.
    const std::shared_ptr<OVWorkstations> hub = process_.hub;
    auto maintenance = std::make_unique<DatabaseMaintenance>(*process_.database, process_.clock, htmlRoot(), [hub] {
        return hub ? hub->runningSessions() : QStringList();
    });
    // Captured by reference, as is the context below, so process_.context must outlive the
    // maintenance object.
    KeptWrites& kept = process_.context.keptWrites;
    maintenance->setWritesWaiting([&kept] { return kept.unwritten(); });
    maintenance->setWritesResume([&kept] { kept.retry(); });
    // The settlement is looked up at each call and may be null. True leads to copyBegins and false
    // to copyEnds, so the two calls must come in pairs.
    maintenance->setCompactionCopy([hub](bool copying) {
        BillSettlement* settlement = hub ? hub->settlement() : nullptr;
        if (settlement && copying)
            settlement->copyBegins();
        else if (settlement)
            settlement->copyEnds();
    });
    const ServerContext& context = process_.context;
    maintenance->setSay([&context](const QString& text) { context.log(u"Server"_s, text); });
    maintenance->setSettleRestored([hub] {
        if (hub)
            LeftBills::settle(*hub);
    });
    // Without test hooks no callback is set. The gate is fetched once, here, and is given the
    // abandoned flag so that it can see when the copy is given up.
    if (TestHooks* hooks = process_.testHooks.get())
        maintenance->setWhileHeld(
            [gate = hooks->copyGate()](const std::atomic<bool>& abandoned) { gate->pass(abandoned); });
    return maintenance;
}

std::unique_ptr<PageStore> ProcessBackend::pageStore()
{
    if (!process_.database)
        return nullptr;
    // Unlike the maintenance object, this one belongs to the caller. Both get the same htmlRoot(),
    // so they work on the same folder.
    return std::make_unique<PageStore>(*process_.database, htmlRoot());
}

} // namespace ov
