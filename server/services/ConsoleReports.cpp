/*
 * Tells the registered consoles and the tray object what happens on the server. Each report turns
 * its values into event arguments and hands them to callbacks_ under an event name. Reports that
 * carry a status document get it through statusOf from the source in status_, while the time
 * report builds its own XML in UpdateTimeXML. Joining and leaving workstations are also logged
 * through the server context and passed on to the tray.
 */
#include "server/services/ConsoleReports.h"

#include "common/automation/Conversions.h"
#include "common/xml/XmlWriter.h"
#include "server/services/WorkstationStatusSource.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {
constexpr std::int16_t AllWorkstations = WorkstationStatusSource::AllWorkstations;
QString connectedText(const QString& name) { return QStringLiteral("Workstation: ") + name + QStringLiteral(" connected!"); }
QString disconnectedText(const QString& name) { return QStringLiteral("Workstation: ") + name + QStringLiteral(" disconnected!"); }
QString number(const Variant& value) { return textOf(value); }
} // namespace

// Compares by address, so only the source set last can clear the registrations. If A is set and
// then B, a release by A returns early and leaves B with its consoles and tray.
void ConsoleReports::release(const WorkstationStatusSource& source)
{
    if (status_ != &source)
        return; // a later hub took over
    status_ = nullptr;
    callbacks_ = ConsoleCallbacks();
    sysTray_.reset();
}

QString ConsoleReports::statusOf(std::int16_t AllWorkstation, const QString& wsName) const
{
    // With no source set, the reports still go out, carrying an empty document.
    return status_ ? status_->GenerateWSStatusXML(AllWorkstation, wsName) : QString();
}

void ConsoleReports::UpdateTimeToControl(const QString& wsName, std::int32_t ElapsedTime, const QString& BIllingRate,
                                         Currency Amount, std::int32_t RemainingTime, double RemainingAmount,
                                         double AwardedPoints) const
{
    // The lambda captures the parameters by reference, so it is valid only while this call runs.
    callbacks_.fanOutOnce(QStringLiteral("UpdateTime"), [&] {
        return Arguments{Variant(UpdateTimeXML(wsName, ElapsedTime, BIllingRate, Amount, RemainingTime,
                                               RemainingAmount, AwardedPoints))};
    });
}

void ConsoleReports::UpdateStateToControl(const QString& wsName, std::int16_t updateBills) const
{
    callbacks_.fanOutOnce(QStringLiteral("UpdateState"), [&] {
        // Passes 0 with a name, where the join and leave reports pass AllWorkstations and leave
        // the name empty.
        return Arguments{Variant(statusOf(0, wsName)), Variant(updateBills)};
    });
}

void ConsoleReports::UpdateNewApp(const QString& wsName, const QString& ActiveApp) const
{
    callbacks_.fanOut(QStringLiteral("UpdateApp"), Arguments{Variant(wsName), Variant(ActiveApp)});
}

void ConsoleReports::UpdateOpenBills() const
{
    callbacks_.fanOut(QStringLiteral("UpdateOpenBills"), Arguments{});
}

void ConsoleReports::ServerAlert(const QString& text) const
{
    callbacks_.fanOut(QStringLiteral("ServerAlert"), Arguments{Variant(text)});
}

void ConsoleReports::NewConnect(const QString& wsName) const
{
    context_.log(wsName, connectedText(wsName));
    callbacks_.fanOutOnce(QStringLiteral("NewConnect"), [this, &wsName] {
        return Arguments{Variant(wsName), Variant(statusOf(AllWorkstations))};
    });
    UpdateSysTray();
}

void ConsoleReports::stationRemoved(const QString& wsName) const
{
    // The tray is told first here, but last in NewConnect.
    UpdateSysTray();
    context_.log(wsName, disconnectedText(wsName));
    callbacks_.fanOutOnce(QStringLiteral("wsDisconnect"), [this, &wsName] {
        return Arguments{Variant(wsName), Variant(statusOf(AllWorkstations))};
    });
}

QString ConsoleReports::UpdateTimeXML(const QString& wsName, std::int32_t ElapsedTime, const QString& BIllingRate,
                                      Currency Amount, std::int32_t RemainingTime, double RemainingAmount,
                                      double AwardedPoints)
{
    XmlWriter out;
    out.start(QStringLiteral("UpdateTime"));
    out.start(QStringLiteral("Workstation"));
    out.element(QStringLiteral("Name"), wsName);
    out.element(QStringLiteral("ElapsedTime"), QString::number(ElapsedTime));
    out.element(QStringLiteral("Rate"), BIllingRate);
    out.element(QStringLiteral("Amount"), number(Variant(Amount)));
    // Written ahead of RemainingTime, although the parameters come the other way round. The two
    // convert into each other implicitly, so swapped arguments would still compile.
    out.element(QStringLiteral("RemainingAmount"), number(Variant(RemainingAmount)));
    out.element(QStringLiteral("RemainingTime"), QString::number(RemainingTime));
    out.element(QStringLiteral("AwardedPoints"), number(Variant(AwardedPoints)));
    out.endAll();
    return out.text();
}

void ConsoleReports::UpdateSysTray() const
{
    // The local copy holds the object until the call returns, even if sysTray_ is reset meanwhile.
    // With no tray connected, nothing is called.
    if (const DispatchPtr tray = sysTray_) // the call may replace it
        tray->call(QStringLiteral("StatusChanged"));
}

} // namespace ov
