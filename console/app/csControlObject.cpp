/*
 * Receives the server's reports to the console and passes them on to the main window. The table
 * from members() ties each report's name to its handler. The handlers share serverGone_:
 * ServerDown() sets it before its box opens, nothing here clears it, and from then on each report
 * returns without touching the main window. Two reports can end the console by unloading that
 * window: a shift that closes, and the loss of the server.
 */
#include "console/app/csControlObject.h"

#include "common/settings/ChangeLang.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/app/MainModule.h"
#include "console/app/SystemBeep.h"
#include "console/mainwindow/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace ov::console {

using namespace Qt::StringLiterals;
using ChangeLang::GetText;

// The table is built at the first call and shared by all objects, so its entries take the object
// as an argument. A handler added to the class is reached by name only once it is entered here
// too.
const MemberTable<csControlObject>& csControlObject::members()
{
    using C = csControlObject;
    static const MemberTable<C> table = [] {
        MemberTable<C> t(u"csControlObject"_s);
        t.get(u"csName"_s, [](C& c) { return c.csName; });
        t.let(u"csName"_s, [](C& c, const QString& name) { c.csName = name; });
        t.method(u"UpdateTime"_s, &C::UpdateTime);
        t.method(u"UpdateShift"_s, &C::UpdateShift);
        t.method(u"UpdateName"_s, &C::UpdateName);
        t.method(u"UpdateState"_s, &C::UpdateState);
        t.method(u"UpdateApp"_s, &C::UpdateApp);
        t.method(u"NewConnect"_s, &C::NewConnect);
        t.method(u"wsDisconnect"_s, &C::wsDisconnect);
        t.method(u"ServerDown"_s, &C::ServerDown);
        t.method(u"UpdateBill"_s, &C::UpdateBill);
        t.method(u"UpdateOrders"_s, &C::UpdateOrders);
        t.method(u"UpdateWsOrders"_s, &C::UpdateWsOrders);
        t.method(u"UpdateOpenBills"_s, &C::UpdateOpenBills);
        t.method(u"wsListViewChanged"_s, &C::wsListViewChanged);
        t.method(u"ServerAlert"_s, &C::ServerAlert);
        return t;
    }();
    return table;
}

void csControlObject::UpdateTime(const QString& utXML)
{
    if (!serverGone_)
        ConsoleWindows::main().UpdateTime(utXML);
}

// A shift that closes under the console ends it; any other change is shown.
// A console already ending (its own Close Shift) takes the report that follows as done.
void csControlObject::UpdateShift(bool wsShift)
{
    if (serverGone_ || ConsoleEnd::isEnding())
        return;
    // Only the step from active to closed ends the console: with shiftActive true, a wsShift of
    // false unloads the main window and returns before the context is updated. With shiftActive
    // already false, the same report goes on to the window.
    if (!wsShift && consoleContext().shiftActive) {
        ConsoleWindows::unloadMain();
        return;
    }
    consoleContext().shiftActive = wsShift;
    ConsoleWindows::main().UpdateShift(wsShift);
}

void csControlObject::UpdateName(const QString& wsName)
{
    if (!serverGone_)
        ConsoleWindows::main().UpdateShiftName(wsName);
}

void csControlObject::UpdateState(const QString& wsXML, std::int16_t UpdateBill)
{
    if (serverGone_)
        return;
    // The parameter UpdateBill hides the method of that name here; it is a flag, and any value but
    // 0 has the bills refreshed before the new state is shown.
    frmMain& main = ConsoleWindows::main();
    if (UpdateBill != 0)
        main.RefreshBills();
    main.UpdateState(wsXML);
}

void csControlObject::UpdateApp(const QString& wsName, const QString& ActiveApp)
{
    if (!serverGone_)
        ConsoleWindows::main().UpdateApp(wsName, ActiveApp);
}

// Does not look at serverGone_ itself, so callers check it first. With the English texts, a wsName
// of PC7 and number 851 put "The Workstation: PC7 is connected!" in the panel.
void csControlObject::announceConnection(const QString& wsName, const QString& wssXml, std::int16_t verbNumber,
                                         const QString& verb)
{
    frmMain& main = ConsoleWindows::main();
    SystemBeep::Beep();
    main.statusPanel(2)->setText(GetText(850, u"The Workstation"_s) + u": "_s + wsName + u' ' + GetText(verbNumber, verb));
    main.RefreshListView(wssXml);
}

void csControlObject::NewConnect(const QString& wsName, const QString& wssXml)
{
    if (!serverGone_)
        announceConnection(wsName, wssXml, 851, u"is connected!"_s);
}

DispatchResult csControlObject::wsDisconnect(const QString& wsName, const QString& wssXml)
{
    if (!serverGone_)
        announceConnection(wsName, wssXml, 852, u"is disconnected!"_s);
    // The same plain result goes back whether the report was shown or ignored.
    return DispatchResult();
}

// A money command sent and not answered may well have been booked: the desk
// checks the account before taking the money again.
QString csControlObject::unansweredMoneyText()
{
    const QList<MoneyCommand> pending = consoleContext().moneyInFlight.pending();
    if (pending.isEmpty())
        return {};
    QStringList lines{u"Sent to the server and not answered (check the account before taking the money again):"_s};
    for (const MoneyCommand& command : pending)
        lines.append(command.line());
    return lines.join(u'\n');
}

// The box waits for the operator; reports that arrive meanwhile are ignored.
void csControlObject::ServerDown()
{
    if (serverGone_)
        return;
    // Set before the box opens, because exec() runs an event loop in which further reports, even a
    // second ServerDown(), can arrive; they find the flag and return.
    serverGone_ = true;
    {
        // Over the main window; gone before the main window unloads.
        QMessageBox box(QMessageBox::NoIcon, MainModule::programTitle(),
                        GetText(1021, u"OV Server is unavailable! The application will terminate!"_s),
                        QMessageBox::Ok, ConsoleWindows::visibleMain());
        box.setObjectName(u"msg1021"_s);
        // With no money command pending the text is empty, and the box shows its main message
        // alone.
        box.setInformativeText(unansweredMoneyText());
        box.exec();
    }
    // Asked after the box has closed, since the console's end may have begun before or while it
    // was open; the main window is then not unloaded from here.
    if (ConsoleEnd::isEnding())
        return;
    ConsoleWindows::unloadMain();
}

// The server goes on: the operator reads it when back at the desk, and the
// console's other reports go on arriving meanwhile.
void csControlObject::ServerAlert(const QString& text)
{
    if (serverGone_)
        return;
    frmMain& main = ConsoleWindows::main();
    main.statusPanel(2)->setText(text);
    // On the heap because open() returns at once and the box must outlive this call;
    // WA_DeleteOnClose frees it when the operator closes it. Each alert gets a box of its own,
    // while the panel keeps only the latest text.
    auto* box = new QMessageBox(QMessageBox::Warning, MainModule::programTitle(), text, QMessageBox::Ok,
                                ConsoleWindows::visibleMain());
    box->setObjectName(u"msgServerAlert"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Takes the same path as the server's own report, so whichever comes second finds serverGone_ set
// and shows no second box.
void csControlObject::serverLost()
{
    ServerDown();
}

void csControlObject::UpdateBill(std::int32_t billID, const QString& wsName, const QString& Customer,
                                 AutomationDate LogonTime, std::int32_t ElapsedTime, double Amount, double payment,
                                 double credit, bool bOpen, std::int32_t Shift)
{
    if (!serverGone_)
        ConsoleWindows::main().UpdateBill(billID, wsName, Customer, LogonTime, ElapsedTime, Amount, payment, credit,
                                          bOpen, Shift);
}

void csControlObject::UpdateOrders(std::int32_t OrdersNo)
{
    if (!serverGone_)
        ConsoleWindows::main().UpdateOrders(OrdersNo);
}

void csControlObject::UpdateWsOrders(const QString& wsName, std::int32_t OrdersNo)
{
    if (!serverGone_)
        ConsoleWindows::main().UpdateWsOrders(wsName, OrdersNo);
}

void csControlObject::UpdateOpenBills()
{
    if (!serverGone_)
        ConsoleWindows::main().RefreshBills();
}

// A failed reload of the column settings leaves the list as it is.
DispatchResult csControlObject::wsListViewChanged()
{
    if (serverGone_)
        return DispatchResult();
    ConsoleWindows::main();
    // Returning here skips LoadListView(); the failure goes back to the caller as a result, and
    // the operator sees no box from this method.
    if (!MainModule::LoadStatusFieldSettings())
        return DispatchResult::failure(DispatchErrors::AutomationError, u"The status field settings did not load"_s,
                                       u"csControlObject.wsListViewChanged"_s);
    ConsoleWindows::main().LoadListView();
    return DispatchResult();
}

} // namespace ov::console
