#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"
#include "server/datastore/BillRows.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/StoreError.h"
#include "server/datastore/Transaction.h"
#include "server/sessions/StoreRound.h"
#include "server/sync/CounterStore.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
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

// What only one bill has, beside its id: its customer and its start. A
// start of 0 is not known (a kept write of an earlier form): the customer
// alone then tells.
struct BillOwner {
    QString customer;
    AutomationDate start;

    // Whether a row of this customer begun at this time is the bill's own;
    // the store keeps times to the second.
    bool owns(const QString& rowCustomer, AutomationDate rowStart) const;
};

// Whether a bill's row runs, and whose it is, as a money write asks it.
struct BillMark {
    bool running = false;
    QString customer;
    AutomationDate start;
};

// The computer-use line of a bill.
struct ComputerUseLine {
    std::int32_t bdID = 0;
    AutomationDate bdServiceStartupTime;
    std::int32_t bdServiceQuantity = 0;
    Currency bdUnroundedAmount, bdLPUnroundedAmount;
    double bdLoyaltyPoints = 0;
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

// The session bill, its settlement and the account totals as changes of the
// database: each runs the gateway's statements and gives what it stored, or
// the error that stopped it. A change of one row fails when no row of its key
// exists. Writes made while a timer round is open share one transaction, so
// that the minute of every workstation costs one commit.
class BillStore : public CounterStore, public StoreRound {
public:
    explicit BillStore(OVdbPtr db);

    Connection& connection() const { return *db_->cnn; }
    // The gateway, for the hub's statements that run inside a StoreChange.
    const OVdbPtr& gateway() const { return db_; }

    // Bills and their lines. A row that cannot be read counts as missing here:
    // every caller then refuses, as it does for a missing row.
    std::optional<StoredBill> bill(std::int32_t id);
    // The same, telling a failed read from a missing row.
    Expected<std::optional<StoredBill>> storedBill(std::int32_t id);
    // Every stored bill still open at the desk.
    Expected<std::vector<StoredBill>> storedOpenBills();
    // Whether the bill is running (not yet stored) as storedBill() reads it,
    // and whose it is (its customer and start); nullopt when there is no such
    // bill. A money write asks no more of the row, and reading all of it would
    // cost more than the write.
    Expected<std::optional<BillMark>> runningBill(std::int32_t id);
    std::optional<ComputerUseLine> computerUseLine(std::int32_t billId);
    // The same, telling a failed read from a missing line.
    Expected<std::optional<ComputerUseLine>> storedComputerUseLine(std::int32_t billId);
    // A new bill, and a payment row, take an id above every one handed out
    // since the file was opened, even when the file's own sequence went back
    // (copied over or restored under the server): a kept write of an earlier
    // bill never lands on another session's row.
    Expected<std::int32_t> addRunningBill(const RunningBillRow& row);
    // The ids the opened file had handed out already, read once at the start.
    Expected<void> rememberHandedOutBills();
    // The id the next new bill or payment row takes: above every one the file
    // or this run handed out.
    Expected<std::int32_t> nextBillId();
    Expected<void> rewriteRunningBill(std::int32_t id, const RunningBillRow& row);
    Expected<void> saveRunningBill(std::int32_t id, const RunningBillRow& row);
    // The minute's figures when the row is still the bill's own as the last
    // minute left it (OVdb::saveMinuteOfOwnRunningBill): true when written.
    Expected<bool> saveMinuteOfOwnRunningBill(std::int32_t id, const RunningBillRow& row);
    Expected<std::int32_t> addComputerUseLine(const ComputerUseRow& row);
    Expected<void> rewriteComputerUseLine(std::int32_t lineId, const ComputerUseRow& row);
    Expected<void> saveComputerUseLine(std::int32_t lineId, const ComputerUseRow& row);
    Expected<void> finishBill(const FinishedBill& bill);
    // The stored bills waiting at the desk, updatable (payment bills are added through it).
    RecordsetPtr openBills();
    // One bill with the elapsed minutes of its computer-use line (bdServiceTypeQuantity).
    RecordsetPtr billWithMinutes(std::int32_t id);
    // The amount and points of the lines that are not computer use (zeros when
    // there is none), or the failure of their read.
    Expected<std::pair<Currency, double>> otherLinesSum(std::int32_t billId);

    // Settlement.
    Expected<void> closeBill(std::int32_t id, std::int32_t synchId);
    Expected<void> reopenBill(std::int32_t id);
    Expected<void> billPayment(std::int32_t id, double amount, bool open);
    Expected<void> billCredit(std::int32_t id, double amount);
    Expected<std::int32_t> addPaymentRow(const PaymentRow& row);
    std::vector<std::int32_t> runningSessionBills();
    Expected<void> storeRunningBill(std::int32_t id, std::int32_t synchId);

    // Customers.
    Expected<void> addToCustomerTotals(const QString& customer, double billed, double paid, double points,
                                          double pointsPaid);
    Expected<void> insertAccountMovement(const AccountMovement& movement);
    Expected<void> resetCustomerTotals(const QString& customer);
    Expected<void> closeOpenBillsOf(const QString& customer);
    RecordsetPtr customerRow(const QString& customer);
    // Whether the customer's row exists, or the failure of its read.
    Expected<bool> customerExists(const QString& customer);
    // Every customer's id, as stored.
    Expected<QStringList> customerIds();
    std::optional<QString> customerPassword(const QString& customer);
    Expected<void> setCustomerPassword(const QString& customer, const QString& password);

    // URL statistics and suite records.
    Expected<void> addUrlStat(std::int32_t bill, const QString& customer, const QString& url,
                                 const QString& domain, const QString& level1, const QString& level2);
    RecordsetPtr service(const QString& id);
    Expected<std::int32_t> addSuiteRecord(const SuiteRecord& record);

    // CounterStore.
    Expected<std::optional<std::int32_t>> read(const QString& key) override;
    Expected<void> write(const QString& key, std::int32_t value) override;
    void stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site) override;
    Expected<void> stampLines(std::int32_t billId, std::int32_t synchId, const QString& site);

    // StoreRound: the writes between begin and end form one transaction.
    void beginRound() override;
    bool endRound() override;
    // Starts the round's transaction on its first write.
    void joinRound();
    // Commits what the open round wrote so far, so that the change that
    // follows is committed on its own; the round's next write starts its
    // transaction again.
    void leaveRound();

private:
    // Every write joins the open round first.
    OVdb& writer();
    // The writer, its Billing sequence past every id handed out.
    Expected<OVdb*> billInserter();
    Expected<std::int32_t> handedOut(const Expected<std::int32_t>& id);

    OVdbPtr db_;
    bool roundOpen_ = false;
    std::unique_ptr<Transaction> round_;
    std::int32_t highestBillId_ = 0;
};

// One change of several statements: kept whole or not at all. A change made
// inside a timer round becomes part of it.
class StoreChange {
public:
    explicit StoreChange(BillStore& store)
        : transaction_((store.joinRound(), store.connection()))
    {
    }
    // A change whose commit must be its own, never one that the round's end
    // may still undo (a finished bill).
    struct Alone {};
    StoreChange(BillStore& store, Alone)
        : transaction_((store.leaveRound(), store.connection()))
    {
    }

    // Keeps the change when its steps succeeded; otherwise, or when the commit
    // fails, nothing is kept and the error comes back. A change that did not
    // begin wrote nothing: its steps were refused, and its begin's failure is
    // the answer.
    template <class T>
    Expected<void> commit(const Expected<T>& steps)
    {
        if (!steps) {
            transaction_.rollback();
            return Unexpected(steps.error());
        }
        if (!transaction_.commit())
            return Unexpected(transaction_.failure());
        return {};
    }

private:
    Transaction transaction_;
};

} // namespace ov
