#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"
#include "server/datastore/Connection.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/Transaction.h"
#include "server/sessions/StoreRound.h"
#include "server/sync/CounterStore.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ov {

// One Billing row as the bills read it.
struct StoredBill {
    std::int32_t bID = 0;
    QString bCustomer;
    QString bCustomerGroup;
    QString bWsName;
    AutomationDate bTime;
    Currency bAmount, bUnroundedAmount, bPayment, bCredit, bLPAmount, bLPUnroundedAmount;
    double bLPPayment = 0;
    double bLoyaltyPoints = 0;
    bool bOpen = false;
    bool bIsBill = false;
    bool bIsLoyaltyBill = false;
    std::int32_t bShift = 0;
    std::int32_t bSynchID = 0;
    std::int32_t bTimeLeft = 0;
    // Every column makePaid needs held a value.
    bool settleable = false;

    bool isRunning() const { return !bIsBill; }
    bool isOpenBill() const { return bIsBill && bOpen; }
    bool isClosed() const { return bIsBill && !bOpen; }
};

// The computer-use line of a bill.
struct ComputerUseLine {
    std::int32_t bdID = 0;
    AutomationDate bdServiceStartupTime;
    std::int32_t bdServiceQuantity = 0;
    Currency bdUnroundedAmount, bdLPUnroundedAmount;
    double bdLoyaltyPoints = 0;
};

// What a running bill writes into its Billing row.
struct RunningBillRow {
    QString customer;
    QString customerGroup;
    QString wsName;
    QString site;
    QString employee;
    AutomationDate time;
    Currency amount, unroundedAmount;
    double payment = 0;
    double credit = 0;
    bool loyalty = false;
    std::int32_t shift = 0;
    std::int32_t timeLeft = 0;
    double points = 0;
};

// What a running bill writes into its computer-use line.
struct ComputerUseRow {
    std::int32_t bill = 0;
    AutomationDate start;
    std::int32_t minutes = 0;
    QString priceList;
    QString wsName;
    QString site;
    QString description;
    QString unit;
    Currency amount, unroundedAmount;
    bool loyalty = false;
    double points = 0;
};

// The finish of a bill: the row and its computer-use line.
struct FinishedBill {
    std::int32_t billId = 0;
    std::int32_t lineId = 0;
    Currency amount, unroundedAmount, lineAmount, lineUnroundedAmount;
    QString wsName;
    bool open = true;
    std::int32_t synchId = 0;
    QString site;
    double points = 0;
    double linePoints = 0;
    std::int32_t minutes = 0;
    QString priceList;
    QString employee;
    bool loyalty = false;
};

// One account movement.
struct AccountMovement {
    QString customer;
    std::int32_t synchId = 0;
    double billed = 0;
    double paid = 0;
    double pointsPaid = 0;
    double pointsAwarded = 0;
    QString site;
};

struct SuiteRecord {
    std::int32_t bill = 0;
    double amount = 0;
    QString customer;
    AutomationDate time;
    QString wsName;
    std::int32_t shift = 0;
    std::optional<QString> customerGroup;
    std::optional<QString> suite;
    QString serviceId;
    std::optional<QString> description;
    double quantity = 0;
    std::optional<QString> unit;
    Currency rate;
    std::int32_t dayId = 0;
};

// The statements of the session bill, its settlement and the account totals,
// each reporting whether it took effect. Writes made while a timer round is
// open share one transaction, so that the minute of every workstation costs
// one commit.
class BillStore : public CounterStore, public StoreRound {
public:
    explicit BillStore(ConnectionPtr connection);

    Connection& connection() const { return *connection_; }
    ConnectionPtr connectionPtr() const { return connection_; }
    QString lastError() const { return lastError_; }
    // How many writes have failed so far; a change compares it before and after.
    std::uint64_t failedWrites() const { return failedWrites_; }

    // Bills and their lines.
    std::optional<StoredBill> bill(std::int32_t id);
    std::optional<ComputerUseLine> computerUseLine(std::int32_t billId);
    std::optional<std::int32_t> addRunningBill(const RunningBillRow& row);
    bool rewriteRunningBill(std::int32_t id, const RunningBillRow& row);
    bool saveRunningBill(std::int32_t id, const RunningBillRow& row);
    std::optional<std::int32_t> addComputerUseLine(const ComputerUseRow& row);
    bool rewriteComputerUseLine(std::int32_t lineId, const ComputerUseRow& row);
    bool saveComputerUseLine(std::int32_t lineId, const ComputerUseRow& row);
    bool finishBill(const FinishedBill& bill);
    // The stored bills waiting at the desk, updatable (payment bills are added through it).
    RecordsetPtr openBills();
    // One bill with the elapsed minutes of its computer-use line (bdServiceTypeQuantity).
    RecordsetPtr billWithMinutes(std::int32_t id);
    // The sums of the lines that are not computer use; zeros when there is none.
    std::optional<std::pair<Currency, double>> otherLinesSum(std::int32_t billId);

    // Settlement.
    bool closeBill(std::int32_t id, std::int32_t synchId);
    bool reopenBill(std::int32_t id);
    bool billPayment(std::int32_t id, double amount, bool open);
    bool billCredit(std::int32_t id, double amount);
    std::optional<std::int32_t> addPaymentRow(const QString& customer, double amount, std::int32_t shift,
                                              AutomationDate time, const QString& customerGroup, std::int32_t synchId,
                                              const QString& site, const QString& employee);
    std::vector<std::int32_t> runningSessionBills();
    bool storeRunningBill(std::int32_t id, std::int32_t synchId);

    // Customers.
    bool addToCustomerTotals(const QString& customer, double billed, double paid, double points, double pointsPaid);
    bool insertAccountMovement(const AccountMovement& movement);
    bool resetCustomerTotals(const QString& customer);
    bool closeOpenBillsOf(const QString& customer);
    RecordsetPtr customerRow(const QString& customer);
    bool customerExists(const QString& customer);
    std::optional<QString> customerPassword(const QString& customer);
    bool setCustomerPassword(const QString& customer, const QString& password);

    // URL statistics and suite records.
    bool addUrlStat(std::int32_t bill, const QString& customer, const QString& url, const QString& domain,
                    const QString& level1, const QString& level2);
    RecordsetPtr service(const QString& id);
    std::optional<std::int32_t> addSuiteRecord(const SuiteRecord& record);

    // CounterStore.
    std::optional<std::int32_t> read(const QString& key) override;
    bool write(const QString& key, std::int32_t value, QString& error) override;
    void stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site) override;
    bool stampLines(std::int32_t billId, std::int32_t synchId, const QString& site);

    // StoreRound: the writes between begin and end form one transaction.
    void beginRound() override;
    bool endRound() override;
    // Starts the round's transaction on its first write.
    void joinRound();

private:
    bool run(const QString& text, std::initializer_list<Parameter> parameters);
    bool run(const QString& text, std::span<const Parameter> parameters);
    std::optional<std::int32_t> insert(const QString& text, std::initializer_list<Parameter> parameters);
    std::optional<std::int32_t> insert(const QString& text, std::span<const Parameter> parameters);
    int changedRows() const;
    RecordsetPtr query(const QString& text, std::initializer_list<Parameter> parameters);

    ConnectionPtr connection_;
    QString lastError_;
    std::uint64_t failedWrites_ = 0;
    bool roundOpen_ = false;
    std::unique_ptr<Transaction> round_;
};

// One change of several statements: kept whole or not at all. A change made
// inside a timer round becomes part of it.
class StoreChange {
public:
    explicit StoreChange(BillStore& store)
        : store_(store), failedBefore_(store.failedWrites()), transaction_((store.joinRound(), store.connection()))
    {
    }
    // False when any step failed or the commit did; nothing is then kept.
    bool commit(bool allStepsSucceeded = true)
    {
        if (!allStepsSucceeded || !transaction_.isActive() || store_.failedWrites() != failedBefore_) {
            transaction_.rollback();
            return false;
        }
        return transaction_.commit();
    }

private:
    BillStore& store_;
    std::uint64_t failedBefore_;
    Transaction transaction_;
};

} // namespace ov
