#pragma once

#include "common/automation/Currency.h"
#include "common/automation/Dispatch.h"
#include "server/services/ConsoleCallbacks.h"

#include <QString>

#include <cstdint>

namespace ov {

struct ServerContext;
class WorkstationStatusSource;

// What the consoles and the tray are told while the server runs: the registered
// console callbacks, the tray object and the reports that carry the status
// documents. Workstations and bills report here, through the server context,
// without holding the hub; the hub hands in the status documents it writes.
class ConsoleReports {
public:
    explicit ConsoleReports(const ServerContext& context) : context_(context) {}
    ConsoleReports(const ConsoleReports&) = delete;
    ConsoleReports& operator=(const ConsoleReports&) = delete;

    ConsoleCallbacks& callbacks() { return callbacks_; }
    const ConsoleCallbacks& callbacks() const { return callbacks_; }

    // The hub hands itself in as the source of the documents when it is made.
    // When it ends, the consoles and the tray registered through it go with it;
    // the documents are then empty.
    void setStatusSource(const WorkstationStatusSource& source) { status_ = &source; }
    void release(const WorkstationStatusSource& source);

    void UpdateTimeToControl(const QString& wsName, std::int32_t ElapsedTime, const QString& BIllingRate,
                             Currency Amount, std::int32_t RemainingTime, double RemainingAmount,
                             double AwardedPoints) const;
    void UpdateStateToControl(const QString& wsName, std::int16_t updateBills) const;
    void UpdateNewApp(const QString& wsName, const QString& ActiveApp) const;
    void UpdateOpenBills() const;
    // A fault of the server the operator must act on (the database file left
    // its path): one text, shown by each console without waiting for it.
    void ServerAlert(const QString& text) const;
    // A workstation joined or left the collection: logged, and the consoles get
    // the status of every workstation; the tray is told too.
    void NewConnect(const QString& wsName) const;
    void stationRemoved(const QString& wsName) const;

    static QString UpdateTimeXML(const QString& wsName, std::int32_t ElapsedTime, const QString& BIllingRate,
                                 Currency Amount, std::int32_t RemainingTime, double RemainingAmount,
                                 double AwardedPoints);

    void ConnectSysTray(const DispatchPtr& sysTrayObject) { sysTray_ = sysTrayObject; }
    void DisconnectSysTray() { sysTray_.reset(); }
    void UpdateSysTray() const;

private:
    QString statusOf(std::int16_t AllWorkstation, const QString& wsName = {}) const;

    const ServerContext& context_;
    ConsoleCallbacks callbacks_;
    DispatchPtr sysTray_;
    const WorkstationStatusSource* status_ = nullptr;
};

} // namespace ov
