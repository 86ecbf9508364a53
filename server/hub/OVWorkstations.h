#pragma once

#include "common/automation/Expected.h"
#include "common/automation/MemberTable.h"
#include "common/automation/KeyedCollection.h"
#include "server/services/WorkstationStatusSource.h"
#include "server/sessions/ServerSettingsSource.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace ov {

class AccountTotals;
class BillSettlement;
class BillLines;
class LoyaltyPoints;
class PrintJobBilling;
class ServiceOrders;
class Tickets;
class OVWorkstation;
class SiteExchange;
class SuiteBilling;
struct BillingServices;
struct ServerContext;

// The one hub of the server: every workstation under its name, the shift's
// opening and closing, the options and the status documents. The shift's value
// and the reports to the consoles live in the server context, where the
// workstations reach them; the hub publishes them under its own member names.
// Members are split by concern across the OVWorkstations*.cpp files.
class OVWorkstations : public Dispatchable<OVWorkstations>,
                       public ServerSettingsSource,
                       public WorkstationStatusSource {
public:
    static const MemberTable<OVWorkstations>& members();

    static constexpr std::int16_t FirstVirtualIndex = 10000;
    // The longest name a workstation takes, as long as a text key of the
    // cafe's older databases could be; a station's computer name is far
    // shorter. A longer one is refused, so that no caller grows the hub (and
    // the work of each look-up) by a name's length.
    static constexpr int LongestName = 255;
    static constexpr const char* NameTooLongText = "A workstation's name has at most 255 characters.";
    using WorkstationPtr = std::shared_ptr<OVWorkstation>;

    // A hub without billing services has no bill objects: a call of one of
    // their members fails as a call on an absent object does. The host always
    // hands the services in; tests of the collection and the shift go without.
    explicit OVWorkstations(ServerContext& context);
    // The bill objects are made here, once, from the services, which outlive the hub.
    OVWorkstations(ServerContext& context, BillingServices& billing);
    ~OVWorkstations() override;

    ServerContext& context() const { return context_; }

    // Public data.
    DispatchPtr loggedCustomers;
    std::int16_t VirtualWsIndex = FirstVirtualIndex;

    // The collection and the callbacks.
    void ConnectControl(const DispatchPtr& ControlObject);
    void DisconnectControl(const DispatchPtr& ControlObject);
    // Null for a name longer than LongestName.
    WorkstationPtr Add(std::int16_t wsIndex, const QString& wsName, std::int16_t wsVirtual);
    WorkstationPtr Item(const QString& key) const;
    WorkstationPtr Item(long long position) const;
    WorkstationPtr wsIndexItem(int Index) const;
    std::int32_t Count() const;
    void Remove(const QString& key);
    // Removes this very object, whatever name it now carries (a second hello may
    // have renamed it after it joined under its first name).
    void removeStation(const OVWorkstation& ws);
    std::vector<WorkstationPtr> snapshot() const { return workstations_.snapshot(); }

    // One second of every workstation, in collection order.
    void tickAll();

    // Status documents.
    QString GenerateWSStatusXML(std::int16_t AllWorkstation, const QString& wName = {}) const override;
    QString WorkstationStatusXML(const QString& wName) const;
    QString WorkstationStatusFieldsXML() const;
    void GetlvFieldSettings(const QString& fID, Variant& fDisplayed, Variant& fPosition, Variant& fWidth) const;
    void SetlvFieldSettings(const QString& fID, const Variant& fWidth);
    void WorkstationsViewChanged();

    // Options, server settings, language and server stop.
    std::int32_t hwnd() const;
    void ReloadOptions();
    // The option's text; nullopt when the row is missing or the read failed.
    std::optional<QString> readOption(const QString& OptionName) const;
    QString getOption(const QString& OptionName) const { return readOption(OptionName).value_or(QString()); }
    void SetOption(const QString& OptionName, const QString& OptionValue);
    // The start-up read of the options (the synchronisation interval under its start-up key).
    void loadOptionsAtStart();
    void ServerDown();
    void SetLanguageVer(const QString& LangId);
    void SetServerSettigns(const QString& ServerName_IP, const QString& HttpPort, const QString& DefDir);
    void ServerSettings(Variant& ServerName_IP, Variant& HttpPort, Variant& TcpPort, Variant& DefDir) const;
    ServerAddress ServerSettings() const override;
    void CloseServer();

    // Virtual workstations.
    void ConnectVirtualWorkstations();
    void NewVirtualWsAdded(const QString& wsName, const QString& wsGroup);

    // Shifts and server sessions.
    enum ShiftResult : std::int16_t { ShiftDone = 0, ShiftRefused = 1, ShiftNotEmployees = 2, ShiftNotOpened = 3 };
    bool LogonEmp(const QString& EmpName, const QString& Password) const;
    std::int16_t doNewShift(std::int16_t ShiftNo, const QString& Employ, const QString& Password);
    // The server's own shift at start: opened for an employee whose row exists
    // with a password set, without the password (it may be stored hashed).
    // With `refused`, the store's refusal is handed back there, not reported.
    std::int16_t openAutomaticShift(std::int16_t ShiftNo, const QString& Employ,
                                    std::optional<Failure>* refused = nullptr);
    std::int16_t ContinueShift(std::int32_t sID, const QString& Employ, const QString& Password);
    void closeShiftNow();
    // The same with the store's failure when it could not take the close.
    Expected<void> closeShift();
    VariantArray Emp(Variant& numOfEmp) const;

    // The billing services the hub was made with; null for a hub made without.
    BillingServices* billing() const { return billing_; }

    // Money at the desk and the customers' account totals: objects of their
    // own that register their members on this table. Null only on a hub made
    // without billing services, which makes a call of their members fail with 91.
    BillSettlement* settlement() { return settlement_.get(); }
    AccountTotals* accounts() { return accounts_.get(); }
    // The open stored bills as an updatable recordset; Nothing without the store.
    // The sessions that run on the workstations, each as its workstation's
    // name and bill id: their bills live in memory until they finish.
    QStringList runningSessions() const;
    DispatchPtr OpenBills();
    // Sends one bill's values to every console; the result is always Empty.
    Variant UpdateBill(std::int32_t BillId);

    // Bill lines, service orders, print jobs, tickets and loyalty points:
    // objects of their own like the settlement. The orders live in memory and
    // are always there; the others, as the settlement.
    ServiceOrders& orders() { return *orders_; }
    BillLines* lines() { return lines_.get(); }
    PrintJobBilling* printJobs() { return printJobs_.get(); }
    Tickets* tickets() { return tickets_.get(); }
    LoyaltyPoints* loyalty() { return loyalty_.get(); }
    // The exchange with the central server and the link to the suite billing
    // broker: bill objects too, there exactly when the settlement is.
    SiteExchange* exchange() { return exchange_.get(); }
    SuiteBilling* suiteBilling() { return suiteBilling_.get(); }

private:
    OVWorkstations(ServerContext& context, BillingServices* billing);
    void makeBillObjects(BillingServices& billing);
    void giveFirstState(OVWorkstation& ws) const;
    void joinVirtual(const QString& wsName, const QString& wsGroup);
    std::int16_t takeVirtualIndex();
    bool indexInUse(int index) const;
    bool employeePasses(const QString& employee, const QString& password, bool* passwordStored = nullptr) const;
    Expected<void> closeShiftRow(std::int32_t sID);
    // The running shift's row and its open server session.
    Expected<void> closeRunningShift();
    std::int16_t shiftRefusedBy(const Failure& why, const QString& what) const;
    std::int16_t openNewShift(std::int16_t ShiftNo, const QString& Employ, std::optional<Failure>* refused = nullptr);
    void openShiftForWorkstations();
    void moveBillsTo(std::int32_t sID);
    void announceShift(const QString& employee);
    void appendStatus(class XmlWriter& out, const OVWorkstation& ws) const;

    ServerContext& context_;
    KeyedCollection<WorkstationPtr> workstations_;
    QString serverNameOrAddress_;
    QString httpPort_;
    QString webRoot_;
    BillingServices* billing_;
    std::unique_ptr<ServiceOrders> orders_;
    std::unique_ptr<BillSettlement> settlement_;
    std::unique_ptr<AccountTotals> accounts_;
    std::unique_ptr<BillLines> lines_;
    std::unique_ptr<PrintJobBilling> printJobs_;
    std::unique_ptr<Tickets> tickets_;
    std::unique_ptr<LoyaltyPoints> loyalty_;
    std::unique_ptr<SiteExchange> exchange_;
    std::unique_ptr<SuiteBilling> suiteBilling_;
};

} // namespace ov
