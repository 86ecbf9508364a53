#include "server/host/connection/OVConnection.h"

#include "common/automation/Conversions.h"
#include "server/datastore/Connection.h"
#include "server/host/connection/ConnectionBackend.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "server/host/maintenance/PageStore.h"
#include "server/sync/SynchCounters.h"

namespace ov {

namespace {

bool ofBill(const PendingOrder& order, std::int32_t billId)
{
    return billId == 0 || order.sBillID == billId;
}

void fillOrderRow(VariantArray& rows, int row, const PendingOrder& order)
{
    const Variant columns[] = {order.sBillID, order.sWsName,  order.sCustomer, order.ServiceId,
                               order.sDescription, order.sQuantity, order.sType, order.sUnit,
                               order.sRate, order.sTax, order.sDevice, order.ServiceKey};
    int column = 1;
    for (const Variant& value : columns)
        *rows.at({column++, row}) = value;
}

} // namespace

DispatchResult OVConnection::GetConnection(const QString& filePath)
{
    DispatchPtr opened = backend_.openConnection(filePath);
    // A page learns why here, not at its first statement.
    if (const auto* connection = dynamic_cast<const Connection*>(opened.get()); connection && !connection->isOpen())
        return DispatchResult::failure(connection->lastError());
    return DispatchResult(Variant(std::move(opened)));
}

DispatchPtr OVConnection::Workstations(const Variant& a)
{
    if (backend_.loading() || a.isMissing())
        return nullptr;
    if (!backend_.accessCodeMatches(textOf(a)))
        return nullptr;
    return backend_.hub();
}

DispatchPtr OVConnection::CentralServer()
{
    return backend_.centralServer();
}

DispatchPtr OVConnection::OVDatabase()
{
    return backend_.database();
}

DispatchPtr OVConnection::WebEncodings()
{
    return backend_.webEncodings();
}

void OVConnection::ReloadPriceLists() { backend_.reloadPriceLists(); }
void OVConnection::ReloadApplications() { backend_.reloadApplications(); }
void OVConnection::ReloadRates() { backend_.reloadRates(); }
void OVConnection::ReloadSecurityProfile() { backend_.reloadSecurityProfile(); }
void OVConnection::ReloadAdvertisementProfiles() { backend_.reloadAdvertisementProfiles(); }
void OVConnection::ReloadWorkstationGroups() { backend_.reloadWorkstationGroups(); }
void OVConnection::ShowForm() { backend_.showServerWindow(); }

QString OVConnection::GetMessage(const Variant& msgID) const
{
    return backend_.message(textOf(msgID));
}

QString OVConnection::GetOVMessage(const Variant& msgID) const
{
    return backend_.loadedLanguageMessage(u'K' + textOf(msgID));
}

Variant OVConnection::GetActiveCharset(const Variant& ovlanguage) const
{
    return backend_.activeCharset(textOf(ovlanguage));
}

Variant OVConnection::OrdersNumber(std::int32_t BillId) const
{
    std::int16_t count = 0;
    for (const PendingOrder& order : backend_.pendingOrders())
        if (ofBill(order, BillId))
            ++count;
    return count;
}

Variant OVConnection::RetrieveOrderedServices(Variant& rArray, std::int32_t BillId) const
{
    std::vector<PendingOrder> listed;
    for (const PendingOrder& order : backend_.pendingOrders())
        if (ofBill(order, BillId) && order.ShowInList != 0)
            listed.push_back(order);
    VariantArray rows = VariantArray::twoDimensional(0, OrderColumns, 0, static_cast<int>(listed.size()));
    for (std::size_t i = 0; i < listed.size(); ++i)
        fillOrderRow(rows, static_cast<int>(i) + 1, listed[i]);
    rArray = Variant(std::move(rows));
    return std::int16_t(listed.empty() ? 0 : 1);
}

Variant OVConnection::RetrieveOpenApps(Variant& rArray, const QString& wsName) const
{
    const std::vector<OpenWindow> windows = backend_.openWindows(wsName).value_or(std::vector<OpenWindow>{});
    VariantArray rows = VariantArray::twoDimensional(0, OpenAppColumns, 0, static_cast<int>(windows.size()));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        *rows.at({1, row}) = windows[i].hwnd;
        *rows.at({2, row}) = windows[i].Description;
        *rows.at({3, row}) = windows[i].Title;
    }
    rArray = Variant(std::move(rows));
    return Variant();
}

Variant OVConnection::OpenAppsNumber(const QString& wsName) const
{
    const auto windows = backend_.openWindows(wsName);
    if (!windows)
        return Variant();
    return static_cast<std::int32_t>(windows->size());
}

DispatchResult OVConnection::CompactRepairDatabase()
{
    DatabaseMaintenance* const maintenance = backend_.databaseMaintenance();
    return maintenance ? maintenance->CompactRepairDatabase() : DispatchResult();
}

DispatchResult OVConnection::BackupDatabase(const QString& BackupLocation)
{
    DatabaseMaintenance* const maintenance = backend_.databaseMaintenance();
    return maintenance ? maintenance->BackupDatabase(BackupLocation) : DispatchResult();
}

DispatchResult OVConnection::RestoreDatabase(const QString& RestoreDB)
{
    DatabaseMaintenance* const maintenance = backend_.databaseMaintenance();
    return maintenance ? maintenance->RestoreDatabase(RestoreDB) : DispatchResult();
}

void OVConnection::ImportPages()
{
    if (const auto pages = backend_.pageStore())
        pages->ImportPages();
}

void OVConnection::RestorePage(const QString& fileName, const QString& DirectoryName)
{
    if (const auto pages = backend_.pageStore())
        pages->RestorePage(fileName, DirectoryName);
}

// The comparison is made; its outcome is not handed out.
void OVConnection::CheckFile(const QString& fileName, const QString& DirectoryName)
{
    if (const auto pages = backend_.pageStore())
        pages->CheckFile(fileName, DirectoryName);
}

std::int32_t OVConnection::GetCASID() const
{
    return backend_.counters().gCASID();
}

void OVConnection::CustomerUpdate()
{
    backend_.counters().CustomerUpdate();
}

} // namespace ov
