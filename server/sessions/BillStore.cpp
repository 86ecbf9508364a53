#include "server/sessions/BillStore.h"

#include "server/datastore/ChangedRows.h"
#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"

#include <algorithm>
#include <cmath>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

Expected<void> added(const Expected<std::int32_t>& key)
{
    if (!key)
        return Unexpected(key.error());
    return {};
}

} // namespace

BillStore::BillStore(OVdbPtr db) : db_(std::move(db)) {}

OVdb& BillStore::writer()
{
    joinRound();
    return *db_;
}

void BillStore::beginRound()
{
    roundOpen_ = true;
}

void BillStore::joinRound()
{
    if (roundOpen_ && !round_ && db_->cnn->transactionDepth() == 0)
        round_ = std::make_unique<Transaction>(*db_->cnn);
}

void BillStore::leaveRound()
{
    if (!round_)
        return;
    (void)round_->commit(); // refused, the round's minutes are written by the next minute, as at its end
    round_.reset();
}

bool BillStore::endRound()
{
    roundOpen_ = false;
    if (!round_)
        return true;
    const bool committed = round_->commit();
    round_.reset();
    return committed;
}

std::optional<StoredBill> BillStore::bill(std::int32_t id)
{
    return storedBill(id).value_or(std::nullopt);
}

namespace {

StoredBill storedBillOf(const RecordsetRow& row)
{
    StoredBill b;
    b.bID = row.getOr(Billing::bID, 0);
    b.bCustomer = row.getOr(Billing::bCustomer, QString());
    b.bCustomerGroup = row.getOr(Billing::bCustomerGroup, QString());
    b.bWsName = row.getOr(Billing::bWsName, QString());
    b.bTime = row.getOr(Billing::bTime, AutomationDate());
    b.bAmount = row.getOr(Billing::bAmount, Currency());
    b.bUnroundedAmount = row.getOr(Billing::bUnroundedAmount, Currency());
    b.bPayment = row.getOr(Billing::bPayment, Currency());
    b.bCredit = row.getOr(Billing::bCredit, Currency());
    b.bLPAmount = row.getOr(Billing::bLPAmount, Currency());
    b.bLPUnroundedAmount = row.getOr(Billing::bLPUnroundedAmount, Currency());
    b.bLPPayment = row.getOr(Billing::bLPPayment, 0.0);
    b.bLoyaltyPoints = row.getOr(Billing::bLoyaltyPoints, 0.0);
    b.bOpen = row.getOr(Billing::bOpen, false);
    b.bIsBill = row.getOr(Billing::bIsBill, false);
    b.bIsLoyaltyBill = row.getOr(Billing::bIsLoyaltyBill, false);
    b.bShift = row.getOr(Billing::bShift, 0);
    b.bSynchID = row.getOr(Billing::bSynchID, 0);
    b.bTimeLeft = row.getOr(Billing::bTimeLeft, 0);
    b.settleable = row.holds(Billing::bCustomer) && row.holds(Billing::bAmount) && row.holds(Billing::bPayment)
                   && row.holds(Billing::bLoyaltyPoints) && row.holds(Billing::bLPPayment);
    return b;
}

} // namespace

Expected<std::optional<StoredBill>> BillStore::storedBill(std::int32_t id)
{
    const Expected<RecordsetPtr> rs = db_->billRow(id);
    if (!rs)
        return Unexpected(rs.error());
    if ((*rs)->eof())
        return std::optional<StoredBill>();
    return std::optional<StoredBill>(storedBillOf(RecordsetRow(*rs)));
}

Expected<std::vector<StoredBill>> BillStore::storedOpenBills()
{
    const Expected<RecordsetPtr> rs = db_->openBillRows();
    if (!rs)
        return Unexpected(rs.error());
    std::vector<StoredBill> bills;
    for (; !(*rs)->eof(); (*rs)->moveNext())
        bills.push_back(storedBillOf(RecordsetRow(*rs)));
    return bills;
}

bool BillOwner::owns(const QString& rowCustomer, AutomationDate rowStart) const
{
    constexpr double SecondOfADay = 1.0 / 86'400.0;
    if (rowCustomer.compare(customer, Qt::CaseInsensitive) != 0)
        return false;
    return start.serial() == 0 || std::abs(rowStart.serial() - start.serial()) < SecondOfADay;
}

Expected<std::optional<BillMark>> BillStore::runningBill(std::int32_t id)
{
    const Expected<RecordsetPtr> rs = db_->billFlag(id);
    if (!rs)
        return Unexpected(rs.error());
    if ((*rs)->eof())
        return std::optional<BillMark>();
    const RecordsetRow row(*rs);
    return std::optional<BillMark>(BillMark{!row.getOr(Billing::bIsBill, false),
                                            row.getOr(Billing::bCustomer, QString()),
                                            row.getOr(Billing::bTime, AutomationDate())});
}

std::optional<ComputerUseLine> BillStore::computerUseLine(std::int32_t billId)
{
    return storedComputerUseLine(billId).value_or(std::nullopt);
}

Expected<std::optional<ComputerUseLine>> BillStore::storedComputerUseLine(std::int32_t billId)
{
    const Expected<RecordsetPtr> rs = db_->computerUseLineOf(billId);
    if (!rs)
        return Unexpected(rs.error());
    if ((*rs)->eof())
        return std::optional<ComputerUseLine>();
    const RecordsetRow row(*rs);
    ComputerUseLine line;
    line.bdID = row.getOr(BillingDetails::bdID, 0);
    line.bdServiceStartupTime = row.getOr(BillingDetails::bdServiceStartupTime, AutomationDate());
    line.bdServiceQuantity = static_cast<std::int32_t>(row.getOr(BillingDetails::bdServiceQuantity, 0.0));
    line.bdUnroundedAmount = row.getOr(BillingDetails::bdUnroundedAmount, Currency());
    line.bdLPUnroundedAmount = row.getOr(BillingDetails::bdLPUnroundedAmount, Currency());
    line.bdLoyaltyPoints = row.getOr(BillingDetails::bdLoyaltyPoints, 0.0);
    return std::optional<ComputerUseLine>(line);
}

Expected<void> BillStore::rememberHandedOutBills()
{
    const Expected<std::int32_t> highest = db_->highestBillId();
    if (!highest)
        return Unexpected(highest.error());
    highestBillId_ = std::max(highestBillId_, *highest);
    return {};
}

Expected<std::int32_t> BillStore::nextBillId()
{
    const Expected<std::int32_t> highest = db_->highestBillId();
    if (!highest)
        return Unexpected(highest.error());
    return std::max(highestBillId_, *highest) + 1;
}

Expected<OVdb*> BillStore::billInserter()
{
    OVdb& db = writer();
    if (highestBillId_ > 0)
        if (const Expected<void> past = db.keepBillIdsPast(highestBillId_); !past)
            return Unexpected(past.error());
    return &db;
}

Expected<std::int32_t> BillStore::handedOut(const Expected<std::int32_t>& id)
{
    if (id)
        highestBillId_ = std::max(highestBillId_, *id);
    return id;
}

Expected<std::int32_t> BillStore::addRunningBill(const RunningBillRow& row)
{
    const Expected<OVdb*> db = billInserter();
    if (!db)
        return Unexpected(db.error());
    return handedOut((*db)->addRunningBill(row));
}

Expected<void> BillStore::rewriteRunningBill(std::int32_t id, const RunningBillRow& row)
{
    return exactlyOne(writer().rewriteRunningBill(id, row), Billing::table);
}

Expected<void> BillStore::saveRunningBill(std::int32_t id, const RunningBillRow& row)
{
    return exactlyOne(writer().saveRunningBill(id, row), Billing::table);
}

Expected<bool> BillStore::saveMinuteOfOwnRunningBill(std::int32_t id, const RunningBillRow& row)
{
    const Expected<int> changed = writer().saveMinuteOfOwnRunningBill(id, row);
    if (!changed)
        return Unexpected(changed.error());
    return *changed > 0;
}

Expected<std::int32_t> BillStore::addComputerUseLine(const ComputerUseRow& row)
{
    return writer().addComputerUseLine(row);
}

Expected<void> BillStore::rewriteComputerUseLine(std::int32_t lineId, const ComputerUseRow& row)
{
    return exactlyOne(writer().rewriteComputerUseLine(lineId, row), BillingDetails::table);
}

Expected<void> BillStore::saveComputerUseLine(std::int32_t lineId, const ComputerUseRow& row)
{
    return exactlyOne(writer().saveComputerUseLine(lineId, row), BillingDetails::table);
}

// The row through MakeBill (MakeLoyaltyBill for a bill paid in points), then
// its computer-use line through MakeBillingDetails (or its points twin).
Expected<void> BillStore::finishBill(const FinishedBill& bill)
{
    OVdb& db = writer();
    const std::int16_t open = bill.open ? -1 : 0;
    const auto makeBill = bill.loyalty ? &OVdb::MakeLoyaltyBill : &OVdb::MakeBill;
    const Expected<void> row = exactlyOne((db.*makeBill)(bill.billId, bill.amount, bill.unroundedAmount, bill.wsName,
                                                        open, bill.synchId, bill.site, bill.points, bill.employee),
                                         Billing::table);
    if (!row)
        return row;
    const auto makeLine = bill.loyalty ? &OVdb::MakeLoyaltyBillingDetails : &OVdb::MakeBillingDetails;
    return exactlyOne((db.*makeLine)(bill.billId, bill.wsName, bill.lineId, static_cast<double>(bill.minutes),
                                 bill.priceList, bill.lineAmount, bill.lineUnroundedAmount, bill.linePoints),
                  BillingDetails::table);
}

RecordsetPtr BillStore::openBills()
{
    return db_->OpenBills();
}

RecordsetPtr BillStore::billWithMinutes(std::int32_t id)
{
    return db_->Bill(id);
}

Expected<std::pair<Currency, double>> BillStore::otherLinesSum(std::int32_t billId)
{
    constexpr std::int16_t ComputerUse = 1;
    const RecordsetPtr rs = db_->BillServicesAmount(billId, ComputerUse);
    const Expected<bool> found = hasRow(rs);
    if (!found)
        return Unexpected(found.error());
    if (!*found)
        return std::make_pair(Currency(), 0.0);
    const RecordsetRow row(rs);
    return std::make_pair(row.getOr(u"SumAmount"_s, Currency()), row.getOr(u"SumPoints"_s, 0.0));
}

Expected<void> BillStore::closeBill(std::int32_t id, std::int32_t synchId)
{
    return exactlyOne(writer().closeStoredBill(id, synchId), Billing::table);
}

Expected<void> BillStore::reopenBill(std::int32_t id)
{
    return exactlyOne(writer().openBill(id), Billing::table);
}

Expected<void> BillStore::billPayment(std::int32_t id, double amount, bool open)
{
    return exactlyOne(writer().BillPayment(id, amount, open ? -1 : 0), Billing::table);
}

Expected<void> BillStore::billCredit(std::int32_t id, double amount)
{
    return exactlyOne(writer().UpdateBillCredit(id, amount), Billing::table);
}

Expected<std::int32_t> BillStore::addPaymentRow(const PaymentRow& row)
{
    const Expected<OVdb*> db = billInserter();
    if (!db)
        return Unexpected(db.error());
    return handedOut((*db)->addPaymentRow(row));
}

std::vector<std::int32_t> BillStore::runningSessionBills()
{
    std::vector<std::int32_t> ids;
    const RecordsetPtr rs = db_->NotBills();
    for (; !rs->eof(); rs->moveNext())
        ids.push_back(RecordsetRow(rs).getOr(Billing::bID, 0));
    return ids;
}

Expected<void> BillStore::storeRunningBill(std::int32_t id, std::int32_t synchId)
{
    return exactlyOne(writer().storeRunningBill(id, synchId), Billing::table);
}

Expected<void> BillStore::addToCustomerTotals(const QString& customer, double billed, double paid, double points,
                                                 double pointsPaid)
{
    return exactlyOne(writer().addToCustomerTotals(customer, billed, paid, points, pointsPaid), Customers::table);
}

Expected<void> BillStore::insertAccountMovement(const AccountMovement& movement)
{
    return added(writer().addAccountMovement(movement));
}

Expected<void> BillStore::resetCustomerTotals(const QString& customer)
{
    return exactlyOne(writer().resetCustomerTotals(customer), Customers::table);
}

Expected<void> BillStore::closeOpenBillsOf(const QString& customer)
{
    return anyRows(writer().ResetBillingHistory(customer));
}

RecordsetPtr BillStore::customerRow(const QString& customer)
{
    return db_->customer(customer);
}

Expected<bool> BillStore::customerExists(const QString& customer)
{
    return hasRow(customerRow(customer));
}

Expected<QStringList> BillStore::customerIds()
{
    return db_->customerIds();
}

std::optional<QString> BillStore::customerPassword(const QString& customer)
{
    const RecordsetPtr rs = customerRow(customer);
    if (!hasRow(rs).value_or(false))
        return std::nullopt;
    const RecordsetRow row(rs);
    if (!row.getOr(Customers::cCanChangePassword, false))
        return std::nullopt;
    return row.getOr(Customers::cPassword, QString());
}

Expected<void> BillStore::setCustomerPassword(const QString& customer, const QString& password)
{
    return exactlyOne(writer().setCustomerPassword(customer, password), Customers::table);
}

Expected<void> BillStore::addUrlStat(std::int32_t bill, const QString& customer, const QString& url,
                                        const QString& domain, const QString& level1, const QString& level2)
{
    return anyRows(writer().addUrlStat(bill, customer, url, domain, level1, level2));
}

RecordsetPtr BillStore::service(const QString& id)
{
    return db_->Service(id);
}

Expected<std::int32_t> BillStore::addSuiteRecord(const SuiteRecord& record)
{
    return writer().addSuiteRecord(record);
}

Expected<std::optional<std::int32_t>> BillStore::read(const QString& key)
{
    const Expected<RecordsetPtr> rs = rowsOf(db_->GetSynchronizationIDs(key));
    if (!rs)
        return Unexpected(rs.error());
    if ((*rs)->eof())
        return std::optional<std::int32_t>();
    const std::optional<std::int32_t> value = RecordsetRow(*rs).get<std::int32_t>(RecordsSynchronizationID::rsValue);
    if (!value)
        return Unexpected(Failure{StoreErrors::TypeMismatch, QStringLiteral("RecordsSynchronizationID"),
                                  QStringLiteral("The counter %1 holds no 32-bit number.").arg(key)});
    return value;
}

// Updates the key's row, or adds it when there is none.
Expected<void> BillStore::write(const QString& key, std::int32_t value)
{
    const Expected<int> updated = writer().updateSynchronizationID(key, value);
    if (!updated)
        return Unexpected(updated.error());
    if (updated.value() == 1)
        return {};
    return anyRows(writer().addSynchronizationID(key, value));
}

void BillStore::stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site)
{
    (void)stampLines(billId, synchId, site);
}

Expected<void> BillStore::stampLines(std::int32_t billId, std::int32_t synchId, const QString& site)
{
    return anyRows(writer().stampBillLines(billId, synchId, site));
}

} // namespace ov
