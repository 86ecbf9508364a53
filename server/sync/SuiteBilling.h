#pragma once

#include "common/automation/Dispatch.h"
#include "common/automation/Expected.h"
#include "common/automation/MemberTable.h"
#include "common/automation/Variant.h"
#include "server/sessions/BillingServices.h"

#include <QString>

#include <cstdint>

namespace ov {

class OVdb;
class OVWorkstations;

// The link to the suite billing broker, an outside object that registers with
// the hub: each new suite charge is pushed to it as a QLT bill, it pulls and
// marks the charges it has posted, and suites are checked in (an account of
// their own for each workstation) and out. Calls to the broker are one-way:
// a slow or stopped broker never holds the server.
class SuiteBilling : public SuiteBillingLink {
public:
    SuiteBilling(OVWorkstations& hub, BillingServices& billing);
    ~SuiteBilling() override;

    void ConnectBroker(const DispatchPtr& Broker);
    void DisconnectBroker();
    // Refused when the suite's account ids could not be stored (CustomerCredentials).
    Expected<void> CheckIn(QString& SuiteID);
    void CheckOut(QString& SuiteID);
    void MarkBillAsPosted(std::int32_t& BillId);
    bool GetUnpostedBill(Variant& Bill);
    void NewQLTBill(std::int32_t ID) override;
    std::int32_t NumOfUnpostedBills();
    // The charge's QLTBill element; empty when there is no such charge.
    QString RetrieveQLTBillAsXML(std::int32_t bID);
    Expected<QString> GenerateQLTCustomerID(QString& SuiteID);

    static void addMembers(MemberTable<OVWorkstations>& table);

private:
    struct Account {
        QString id;
        bool stored = false;
    };
    // The suite's next account, stored or not; refused, with nothing stored,
    // when its id could not be.
    Expected<Account> createAccount(const QString& suite);
    // Sets the suite account of every workstation of the suite, row and live object.
    Expected<void> assignAccounts(const QString& suite, bool checkIn);
    void setLiveAccount(const QString& wsName, const QString& account);

    OVWorkstations& hub_;
    BillingServices& billing_;
    OVdb& db_;
    DispatchPtr broker_;
};

} // namespace ov
