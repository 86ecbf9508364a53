#pragma once

#include "common/automation/Clock.h"
#include "server/hub/OptionValues.h"
#include "server/sessions/WireCodePage.h"

#include <QString>

#include <cstdint>

namespace ov {

class OVApplications;
class OVLngMessages;
struct BillingServices;
class StoreRound;
class CustomerSessions;
class HostServices;
class HubStore;
class ProfileCatalogues;
class SendGate;
class WorkstationLinks;

// The process-wide objects and values that the hub and every workstation share.
// The host fills it once at start-up; tests fill it with fakes. Pointers are not
// owned; a null one stands for a service that is not there, whose steps are skipped.
struct ServerContext {
    const Clock* clock = nullptr;
    SendGate* gate = nullptr;
    WorkstationLinks* links = nullptr;
    HubStore* store = nullptr;
    ProfileCatalogues* profiles = nullptr;
    OVApplications* applications = nullptr; // the application catalogue
    OVLngMessages* languageMessages = nullptr;
    HostServices* host = nullptr;
    CustomerSessions* sessions = nullptr;
    BillingServices* billing = nullptr;
    // The writes of one timer round form one transaction.
    StoreRound* writeRound = nullptr;

    OptionValues options;
    // The code page of the workstation messages.
    WireCodePage codePage;
    // sID of the shift opened or continued last; the event log stamps rows with it.
    std::int32_t activeShift = 0;
    // The workstation TCP port as the settings hold it.
    std::int16_t tcpPort = 9678;
    // The server language and its version (a number kept as text).
    QString langID = QStringLiteral("English");
    QString langVer = QStringLiteral("0");

    // In place of a message box on the server's screen: an event-log row and a
    // line on standard error; nothing waits for an operator.
    void report(const QString& source, const QString& text) const;
    void log(const QString& source, const QString& text) const;
};

} // namespace ov
