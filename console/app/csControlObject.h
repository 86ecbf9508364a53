#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/MemberTable.h"

#include <QString>

#include <cstdint>

namespace ov::console {

// The callback object that the console registers with the hub: the server
// reports every change of the cafe by calling its members by name. Each member
// passes the report to the main window, loading it hidden when it does not
// exist yet. From the server's end on (ServerDown, or the socket lost) every
// later report is ignored: the console ends once the operator has closed the box.
class csControlObject : public Dispatchable<csControlObject> {
public:
    static const MemberTable<csControlObject>& members();

    QString csName;

    void UpdateTime(const QString& utXML);
    void UpdateShift(bool wsShift);
    void UpdateName(const QString& wsName);
    void UpdateState(const QString& wsXML, std::int16_t UpdateBill);
    void UpdateApp(const QString& wsName, const QString& ActiveApp);
    void NewConnect(const QString& wsName, const QString& wssXml);
    DispatchResult wsDisconnect(const QString& wsName, const QString& wssXml);
    void ServerDown();
    void UpdateBill(std::int32_t billID, const QString& wsName, const QString& Customer, AutomationDate LogonTime,
                    std::int32_t ElapsedTime, double Amount, double payment, double credit, bool bOpen,
                    std::int32_t Shift);
    void UpdateOrders(std::int32_t OrdersNo);
    void UpdateWsOrders(const QString& wsName, std::int32_t OrdersNo);
    void UpdateOpenBills();
    DispatchResult wsListViewChanged();
    // A fault of the running server for the operator: shown in a box that
    // does not wait and on the status bar.
    void ServerAlert(const QString& text);

    // The server's socket closed without a word: the same as ServerDown.
    void serverLost();
    bool serverGone() const { return serverGone_; }

private:
    void announceConnection(const QString& wsName, const QString& wssXml, std::int16_t verbNumber,
                            const QString& verb);

    static QString unansweredMoneyText();

    bool serverGone_ = false;
};

} // namespace ov::console
