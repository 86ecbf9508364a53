#pragma once

#include "common/automation/Clock.h"
#include "server/services/ConsoleReports.h"
#include "server/services/KeptWrites.h"
#include "server/services/OptionValues.h"
#include "server/services/SecondsOwed.h"
#include "server/services/ShiftState.h"
#include "server/sessions/ServiceSlot.h"
#include "server/sessions/WireCodePage.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace ov {

class OVApplications;
class OVLngMessages;
class StoreHold;
class StoreRound;
class CustomerSessions;
class HostServices;
class HubStore;
class ProfileCatalogues;
class SendGate;
class WorkstationLinks;

// The process-wide objects and values that the hub and every workstation share,
// handed around by reference. Every service is there from construction on: each
// slot starts with a stand-in that does nothing (no store rows, no sends, no
// logons), and the host puts the real services in at start-up; tests put in
// the fakes they need. Services are not owned.
struct ServerContext {
    // The values a server starts with when its settings hold none.
    static constexpr std::uint16_t DefaultTcpPort = 9678;
    static constexpr const char* DefaultLangID = "English";
    static constexpr const char* DefaultLangVer = "0";

private:
    // The stand-ins live as long as the context and are its own, so nothing one
    // context does to them reaches another. Declared first: the slots point at them.
    struct StandIns;
    std::unique_ptr<StandIns> standIns_;

public:
    ServerContext();
    ~ServerContext();
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    ServiceSlot<const Clock> clock; // the system clock until one is put in
    ServiceSlot<SendGate> gate;
    ServiceSlot<WorkstationLinks> links;
    ServiceSlot<HubStore> store;
    ServiceSlot<ProfileCatalogues> profiles;
    ServiceSlot<OVApplications> applications; // the application catalogue
    ServiceSlot<OVLngMessages> languageMessages;
    ServiceSlot<HostServices> host;
    ServiceSlot<CustomerSessions> sessions;
    // The writes of one timer round form one transaction.
    ServiceSlot<StoreRound> writeRound;
    // The store as the kept writes hold and release it.
    ServiceSlot<StoreHold> storeHold;

    OptionValues options;
    // The consoles and the tray, told of what happens; and the shift, which
    // tells them of its changes. The reports come first: the shift uses them.
    ConsoleReports consoles{*this};
    ShiftState shift{consoles};
    // The writes of money that the store could not take, until it takes them.
    KeptWrites keptWrites{*this};
    // The seconds passed that the timers have still to tick.
    SecondsOwed secondsOwed;
    // The code page of the workstation messages.
    WireCodePage codePage;
    // The workstation TCP port as the settings hold it (any port to 65535).
    std::uint16_t tcpPort = DefaultTcpPort;
    // The server language and its version (a number kept as text).
    QString langID = QString::fromLatin1(DefaultLangID);
    QString langVer = QString::fromLatin1(DefaultLangVer);

    // A failure that an operator should see: the server runs without a screen of
    // its own, so it goes to standard error, where a service manager keeps it,
    // and to the event log; nothing waits for an answer.
    void report(const QString& source, const QString& text) const;
    void log(const QString& source, const QString& text) const;
};

} // namespace ov
