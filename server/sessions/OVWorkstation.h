#pragma once

#include "common/automation/MemberTable.h"
#include "common/settings/wsStatesConstants.h"
#include "server/sessions/WireMessage.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ov {

class OVApplications;
class OVBill;
class OVWorkstations;
class SessionBill;
class SessionCustomer;
struct ServerContext;

// The server's object for one workstation: a cafe PC that runs the client
// program, or a virtual station without one. It speaks the wire protocol with
// its client, keeps the session state and ticks once a second.
class OVWorkstation : public Dispatchable<OVWorkstation> {
public:
    static const MemberTable<OVWorkstation>& members();

    static constexpr int SilenceLimitSeconds = 180;
    static constexpr int TicksPerMinute = 60;
    static constexpr int SecondsPerDay = 86400;
    static constexpr int FieldTableUpper = WireMessage::FieldTableUpper;

    explicit OVWorkstation(ServerContext& context);

    // Whole seconds since midnight, rounded, as the session keeps its times.
    static int secondsOfDay(const QDateTime& time);

    // Public data, as callers read and write it.
    QString wsName;
    std::int16_t wsIndex = 0;
    QString Password;
    QString RemainingTime;
    QString ComputerName;
    QString ComputerIP;
    QString winVersion;
    std::int16_t wsVirtual = 0;
    std::int16_t idleTime = 0;
    std::int32_t AllocatedTime = 0;
    double AllocatedAmount = 0;
    std::int16_t InternetActive = 0;
    QString ActiveApp;
    std::int32_t ActiveAppHwnd = 0;
    std::int32_t BillId = 0;
    std::weak_ptr<OVWorkstations> Parent;
    // When the last message came, in seconds since midnight. The silence itself
    // runs on the monotonic clock; a write here is taken at the next tick as
    // "the last message came at this time of day" (see silenceSeconds).
    std::int32_t ConnectTimer = 0;
    QString wsLangID;
    QString wsLangVersion;
    QString WorkstationGroup;
    QString AdvertisementProfile;
    std::int16_t SecureWorkstation = 0;
    QString SecurityPassword;
    QString DefaultLanguage;
    std::int16_t EnableMultiLanguage = 0;
    std::int16_t SendCleanupOptions = 0;
    std::shared_ptr<SessionCustomer> currCustomer;
    QString ActiveProfile;
    QString ActiveWindowsUser;
    std::shared_ptr<SessionBill> currBill;
    DispatchPtr req;
    DispatchPtr rsp;
    std::shared_ptr<OVApplications> openApplications; // the windows last reported
    QString Suite;
    QString QLTCustomerID;

    // The send count: 1 while a message of this workstation waits for the send
    // gate, plus what a caller wrote. While a caller holds it above 0 the
    // workstation sends nothing, as the send routine's own count would.
    std::int16_t Reentrant() const;
    void setReentrant(std::int16_t count) { reentrantHeld_ = count; }
    bool isVirtual() const { return wsVirtual != 0; }
    // The running session's bill as the billing object, null when none runs.
    std::shared_ptr<OVBill> runningBill() const;

    QString CurrentUser() const;
    std::optional<bool> CanChangePassword() const; // none without a customer
    std::optional<QString> RateGroup() const;      // none without a customer
    wsStatesConstants wsState() const { return state_; }

    // State operations; none raises.
    void Disconnect();
    void Disable();
    void NoActiveShift();
    void Enable();
    void logoffUser();

    // One second of the session. The hub's round passes the time of day once for
    // all workstations; TimeTick reads the clock itself.
    void TimeTick();
    void tick(int secondsOfDay);

    // One message of this workstation's connection, split where it arrived.
    void Process(const WireMessage& message);

    // Customer logons from outside the wire (the pages, the suite link); false
    // without the customer side. The suite logon's result is -1 or 0.
    Variant LogonCustomer(QString& pUserName, QString& Password, Variant& ErrorCode, Variant& ErrorStatus,
                          std::int32_t pBillID = -1, double pCredit = -2, double pPayment = 0,
                          std::int16_t pCleanUp = -2);
    std::int16_t QLTLogonCustomer(QString& pUserName, QString& Password, std::int16_t& ErrorCode,
                                  QString& ErrorStatus, std::int32_t pBillID = -1, double pCredit = -2,
                                  double pPayment = 0, std::int16_t* pCleanUp = nullptr);

    // Messages to the client.
    void TransverAttributes();
    QString attributeMessage() const;
    void ShutDown();
    void EnableCtrlAltDel(std::int16_t& State);
    void CleanUp();
    void GetOpenApplications();
    void CloseActiveApp();
    void CloseApplication(std::int32_t appHwnd);
    void CloseClient();
    void SendClientMessage(QString& MessageText);
    void SendTimeoutMessage();
    void PlayTimeoutSound();
    void Restart();
    void DeleteMyDocs();
    void DeleteIECache();
    void DeleteIEHistory();

    // Settings and profiles.
    void SendSecurityProfile();
    void SendAdvertisementProfile();
    void SendDisallowedUrls();
    void SendSettings();
    void LoadWorkstationSettings();
    // Reads the stored settings again when the store could not be read at the
    // hello, so that a logon finds the station's group once the store is back.
    void readSettingsIfUnread();
    Variant RetrieveSecurityProfile();
    Variant RetrieveAllSecurityRestrictions();
    Variant RetrieveDisallowedUrls();
    Variant RetrieveDisallowedApplications();
    Variant RetrieveWindowsSettings();
    Variant RetrieveCleanupSettings();

    // Open applications.
    void ProcessOpenApplications(const QString& s);
    void DisplayOpenApp();

    int tickCounter() const { return tickCounter_; }
    void resetTickCounter() { tickCounter_ = 0; }
    // A session that starts while the seconds of a pause are still being made
    // up is not ticked for them: they passed before its customer could use it.
    void skipMadeUpSeconds(qint64 seconds) { skippedTicks_ = seconds; }
    void SetWsState(wsStatesConstants state) { state_ = state; }

private:
    void SendCommand(QString& message);
    void sendFields(int code, const QStringList& fields);
    void sendRaw(int code, const QString& payload);
    void tellConsoles(bool updateBills);
    wsStatesConstants logoffState() const;
    int secondsSinceMidnight() const;
    void heardNow(int secondsOfDay);
    qint64 silenceSeconds(int secondsOfDay);
    bool silentTooLong(int secondsOfDay);

    void dispatch(int code, const QString& s);
    void handleLogonRequest();
    void handleHello();
    void handlePasswordChange();
    void handleOrderRequest();
    void SendDefaultUser();
    const QString& field(int index) const;

    void RegisterNewApp(const QString& key, const QString& path);
    void ActivateApp(const QString& key, const QString& path, const QString& hwnd);
    void registerProgram(const QString& key, const QString& path);

    std::optional<struct LogonProfileTexts> logonProfile() const;
    void sendWorkstationSettings(bool withWindowsAccounts);
    void takeGroupSecurity(const QString& groupId);
    // The station's row, group and languages; false when the store could not be read.
    bool readStoredSettings();

    ServerContext& context_;
    bool settingsRead_ = false;
    wsStatesConstants state_ = ovDisconnected;
    std::int16_t reentrantHeld_ = 0;
    std::int32_t tickCounter_ = 0;
    qint64 skippedTicks_ = 0;
    // The monotonic time of the last message, and the ConnectTimer it went with:
    // when ConnectTimer no longer matches, someone else wrote it.
    qint64 heardAtMs_ = 0;
    std::int32_t heardStamp_ = 0;
    std::vector<QString> MessageFields;
    int MessageFieldCount = 0;
};

} // namespace ov
