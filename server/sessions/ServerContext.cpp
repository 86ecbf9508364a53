#include "server/sessions/ServerContext.h"

#include "server/datastore/OVLngMessages.h"
#include "server/datastore/StoreError.h"
#include "server/services/HostServices.h"
#include "server/services/HubStore.h"
#include "server/services/StoreHold.h"
#include "server/sessions/CustomerSessions.h"
#include "server/sessions/OvLogonStatus.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/StoreRound.h"
#include "server/sessions/WorkstationCatalogues.h"
#include "server/sessions/WorkstationLinks.h"

#include <cstdio>

namespace ov {

namespace {

// No workstation connections: every send is refused at once, so nothing waits.
class NoLinks : public WorkstationLinks {
public:
    bool send(int, const QByteArray&) override { return false; }
    void close(int) override {}
    bool isOpen(int) const override { return false; }
    bool hasUnread(int) const override { return false; }
};

// No database: every read and every write fails.
class NoHubStore : public HubStore {
public:
    Expected<void> WriteLog(const QString&, const QString&, std::int32_t) override { return none(); }
    Expected<std::optional<QString>> getOption(const QString&) override { return none(); }
    Expected<void> setOption(const QString&, const QString&) override { return none(); }
    Expected<std::optional<WorkstationRow>> Workstation(const QString&) override { return none(); }
    Expected<void> addWorkstation(const WorkstationRow&) override { return none(); }
    Expected<std::optional<WorkstationGroupRow>> DefaultWorkstationGroup() override { return none(); }
    Expected<std::optional<WorkstationGroupRow>> WorkstationGroup(const QString&) override { return none(); }
    Expected<std::vector<WorkstationRow>> VirtualWorkstations() override { return none(); }
    Expected<std::vector<EmployeeRow>> Employee(const QString&) override { return none(); }
    Expected<std::vector<QString>> Employees() override { return none(); }
    Expected<void> setEmployeePassword(const QString&, const QString&) override { return none(); }
    Expected<std::optional<ShiftRow>> ActiveShift(std::int32_t) override { return none(); }
    Expected<std::int32_t> addShift(std::int16_t, const QString&, const QDateTime&) override { return none(); }
    Expected<void> updateShift(const ShiftRow&) override { return none(); }
    Expected<void> CloseAllOpenShifts() override { return none(); }
    Expected<void> AddNewServerSession(std::int32_t, const QString&) override { return none(); }
    Expected<void> CloseServerSession() override { return none(); }
    Expected<void> toNewShift(std::int32_t) override { return none(); }
    Expected<void> together(const std::function<Expected<void>()>&) override { return none(); }
    Expected<std::optional<StatusFieldRow>> getFieldSetting(const QString&) override { return none(); }
    Expected<void> setFieldWidth(const QString&, double) override { return none(); }

private:
    static Unexpected<Failure> none()
    {
        return Unexpected(Failure{StoreErrors::ObjectClosed, QStringLiteral("HubStore"), QStringLiteral("No database is open.")});
    }
};

// No profile catalogues: no profile of any name, nothing to send.
class NoProfiles : public ProfileCatalogues {
public:
    QString advertisementProfileName(const QString&) const override { return {}; }
    QString advertisementProfileList(const QString&) const override { return {}; }
    QString securityPoliciesXml(const QString&) const override { return {}; }
    std::optional<LogonProfileTexts> logonProfile(const QString&) const override { return std::nullopt; }
};

// No customer accounts: no logon and no password change succeeds; orders and
// visited addresses go nowhere.
class NoCustomerSessions : public CustomerSessions {
public:
    bool LogonCustomer(OVWorkstation&, QString&, QString&, Variant&, Variant&, std::int32_t, double, double,
                       std::int16_t) override
    {
        return false;
    }
    bool QLTLogonCustomer(OVWorkstation&, QString&, QString&, std::int16_t&, QString&, std::int32_t, double, double,
                          std::int16_t&) override
    {
        return false;
    }
    Expected<void> ChangePassword(OVWorkstation&, const QString&) override
    {
        return Unexpected(LogonErrors::englishRefusal(LogonErrors::PasswordChangeNotAllowed));
    }
    void AddOrder(OVWorkstation&, const std::vector<QString>&) override {}
    void UrlNavigation(OVWorkstation&, const QString&) override {}
    void sessionEnded(OVWorkstation&) override {}
};

// No transaction around a round: each write stands alone.
class NoStoreRound : public StoreRound {
public:
    void beginRound() override {}
    bool endRound() override { return true; }
};

// No store to hold: no failure is the store's, so nothing is kept.
class NoStoreHold : public StoreHold {
public:
    bool cannotWrite(const Failure&) const override { return false; }
    void hold(const Failure&) override {}
    void release() override {}
    bool changeOpen() const override { return false; }
};

} // namespace

struct ServerContext::StandIns {
    SendGate gate{SystemClock::instance()};
    NoLinks links;
    NoHubStore store;
    NoProfiles profiles;
    OVApplications applications; // an empty catalogue that nothing stores
    OVLngMessages languageMessages{nullptr};
    HostServices host; // its members do nothing unless a host overrides them
    NoCustomerSessions sessions;
    NoStoreRound writeRound;
    NoStoreHold storeHold;
};

ServerContext::ServerContext()
    : standIns_(std::make_unique<StandIns>()),
      clock(SystemClock::instance()),
      gate(standIns_->gate),
      links(standIns_->links),
      store(standIns_->store),
      profiles(standIns_->profiles),
      applications(standIns_->applications),
      languageMessages(standIns_->languageMessages),
      host(standIns_->host),
      sessions(standIns_->sessions),
      writeRound(standIns_->writeRound),
      storeHold(standIns_->storeHold)
{
}

ServerContext::~ServerContext() = default;

// A row the log refuses goes to standard error, the server's other record.
void ServerContext::log(const QString& source, const QString& text) const
{
    const Expected<void> written = store->WriteLog(source, text, shift.id());
    if (!written)
        std::fprintf(stderr, "The event log refused \"%s: %s\": %s\n", qPrintable(source), qPrintable(text),
                     qPrintable(written.error().toString()));
}

// The line is on standard error first: a log that refuses it for the store's
// own reason (its lock, a full disk), which the line itself says, adds no
// second line for that cause.
void ServerContext::report(const QString& source, const QString& text) const
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(source), qPrintable(text));
    const Expected<void> written = store->WriteLog(source, text, shift.id());
    if (!written && !StoreErrors::storeCannotWrite(written.error()))
        std::fprintf(stderr, "The event log refused the line above: %s.\n", qPrintable(written.error().toString()));
}

} // namespace ov
