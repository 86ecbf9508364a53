#include "server/sessions/BillStore.h"

#include "common/automation/Conversions.h"
#include "server/datastore/Command.h"

#include <sqlite3.h>

namespace ov {

using namespace Qt::Literals::StringLiterals;
using P = ParameterType;

namespace {

template <class T>
T readOr(const RecordsetPtr& rs, const QString& field, T fallback);

template <>
std::int32_t readOr(const RecordsetPtr& rs, const QString& field, std::int32_t fallback)
{
    return toLong(rs->value(field)).value_or(fallback);
}
template <>
double readOr(const RecordsetPtr& rs, const QString& field, double fallback)
{
    return toDouble(rs->value(field)).value_or(fallback);
}
template <>
Currency readOr(const RecordsetPtr& rs, const QString& field, Currency fallback)
{
    return toCurrency(rs->value(field)).value_or(fallback);
}
template <>
bool readOr(const RecordsetPtr& rs, const QString& field, bool fallback)
{
    return toBoolean(rs->value(field)).value_or(fallback);
}
template <>
QString readOr(const RecordsetPtr& rs, const QString& field, QString fallback)
{
    return toText(rs->value(field)).value_or(fallback);
}
template <>
AutomationDate readOr(const RecordsetPtr& rs, const QString& field, AutomationDate fallback)
{
    return toDate(rs->value(field)).value_or(fallback);
}

bool holdsValue(const RecordsetPtr& rs, const QString& field)
{
    const Variant value = rs->value(field);
    return !value.isEmpty() && !value.isNull();
}

// The amount columns of a bill write: money bills and bills paid in points
// keep their amounts in different columns.
QString billAmountColumns(bool loyalty)
{
    return loyalty ? u"bLPAmount = :pAmount, bLPUnroundedAmount = :pUnrounded, bLPPayment = :pPayment"_s
                   : u"bAmount = :pAmount, bUnroundedAmount = :pUnrounded, bPayment = :pPayment"_s;
}

QString lineAmountColumns(bool loyalty)
{
    return loyalty ? u"bdLPAmount = :pAmount, bdLPUnroundedAmount = :pUnrounded"_s
                   : u"bdAmount = :pAmount, bdUnroundedAmount = :pUnrounded"_s;
}

// The parameters of a running bill that change minute by minute.
std::vector<Parameter> runningBillMinuteParameters(const RunningBillRow& row)
{
    return {{u"pAmount"_s, P::Currency, row.amount},
            {u"pUnrounded"_s, P::Currency, row.unroundedAmount},
            {u"pPayment"_s, row.loyalty ? P::Double : P::Currency, row.payment},
            {u"pCustomer"_s, P::Text, row.customer},
            {u"pWsName"_s, P::Text, row.wsName},
            {u"pTimeLeft"_s, P::Long, row.timeLeft},
            {u"pCredit"_s, P::Currency, row.credit},
            {u"pPoints"_s, P::Double, row.points}};
}

// Every parameter of a running bill's row.
std::vector<Parameter> runningBillParameters(const RunningBillRow& row)
{
    std::vector<Parameter> parameters = runningBillMinuteParameters(row);
    parameters.insert(parameters.end(), {{u"pTime"_s, P::Date, row.time},
                                         {u"pShift"_s, P::Long, row.shift},
                                         {u"pGroup"_s, P::Text, row.customerGroup},
                                         {u"pSite"_s, P::Text, row.site},
                                         {u"pLoyalty"_s, P::Boolean, row.loyalty},
                                         {u"pEmployee"_s, P::Text, row.employee}});
    return parameters;
}

// The parameters of a computer-use line that change minute by minute.
std::vector<Parameter> computerUseMinuteParameters(const ComputerUseRow& row)
{
    return {{u"pMinutes"_s, P::Double, static_cast<double>(row.minutes)},
            {u"pRate"_s, P::Text, row.priceList},
            {u"pAmount"_s, P::Currency, row.amount},
            {u"pUnrounded"_s, P::Currency, row.unroundedAmount},
            {u"pWsName"_s, P::Text, row.wsName},
            {u"pPoints"_s, P::Double, row.points}};
}

// Every parameter of a computer-use line.
std::vector<Parameter> computerUseParameters(const ComputerUseRow& row)
{
    std::vector<Parameter> parameters = computerUseMinuteParameters(row);
    parameters.insert(parameters.end(), {{u"pBill"_s, P::Long, row.bill},
                                         {u"pDescription"_s, P::Text, row.description},
                                         {u"pStart"_s, P::Date, row.start},
                                         {u"pUnit"_s, P::Text, row.unit},
                                         {u"pSite"_s, P::Text, row.site}});
    return parameters;
}

std::vector<Parameter> withKey(std::vector<Parameter> parameters, Parameter key)
{
    parameters.push_back(std::move(key));
    return parameters;
}

} // namespace

BillStore::BillStore(ConnectionPtr connection) : connection_(std::move(connection)) {}

bool BillStore::run(const QString& text, std::initializer_list<Parameter> parameters)
{
    return run(text, std::span<const Parameter>(parameters.begin(), parameters.size()));
}

bool BillStore::run(const QString& text, std::span<const Parameter> parameters)
{
    joinRound();
    auto command = Command::create(connection_, text);
    if (!command->setParameters(parameters) || !command->execute()) {
        lastError_ = command->lastError().toString();
        ++failedWrites_;
        return false;
    }
    return true;
}

std::optional<std::int32_t> BillStore::insert(const QString& text, std::initializer_list<Parameter> parameters)
{
    return insert(text, std::span<const Parameter>(parameters.begin(), parameters.size()));
}

std::optional<std::int32_t> BillStore::insert(const QString& text, std::span<const Parameter> parameters)
{
    if (!run(text, parameters))
        return std::nullopt;
    return static_cast<std::int32_t>(sqlite3_last_insert_rowid(connection_->handle()));
}

int BillStore::changedRows() const
{
    return connection_->handle() ? sqlite3_changes(connection_->handle()) : 0;
}

RecordsetPtr BillStore::query(const QString& text, std::initializer_list<Parameter> parameters)
{
    auto command = Command::create(connection_, text);
    command->setParameters(parameters);
    auto rs = Recordset::create();
    rs->open(command);
    return rs;
}

void BillStore::beginRound()
{
    roundOpen_ = true;
}

void BillStore::joinRound()
{
    if (roundOpen_ && !round_ && connection_->transactionDepth() == 0)
        round_ = std::make_unique<Transaction>(*connection_);
}

bool BillStore::endRound()
{
    roundOpen_ = false;
    if (!round_)
        return true;
    const bool committed = round_->commit();
    if (!committed)
        lastError_ = connection_->lastError().toString();
    round_.reset();
    return committed;
}

std::optional<StoredBill> BillStore::bill(std::int32_t id)
{
    const RecordsetPtr rs = query(u"SELECT * FROM Billing WHERE bID = :pID"_s, {{u"pID"_s, P::Long, id}});
    if (!rs->isOpen() || rs->eof())
        return std::nullopt;
    StoredBill b;
    b.bID = readOr(rs, u"bID"_s, 0);
    b.bCustomer = readOr(rs, u"bCustomer"_s, QString());
    b.bCustomerGroup = readOr(rs, u"bCustomerGroup"_s, QString());
    b.bWsName = readOr(rs, u"bWsName"_s, QString());
    b.bTime = readOr(rs, u"bTime"_s, AutomationDate());
    b.bAmount = readOr(rs, u"bAmount"_s, Currency());
    b.bUnroundedAmount = readOr(rs, u"bUnroundedAmount"_s, Currency());
    b.bPayment = readOr(rs, u"bPayment"_s, Currency());
    b.bCredit = readOr(rs, u"bCredit"_s, Currency());
    b.bLPAmount = readOr(rs, u"bLPAmount"_s, Currency());
    b.bLPUnroundedAmount = readOr(rs, u"bLPUnroundedAmount"_s, Currency());
    b.bLPPayment = readOr(rs, u"bLPPayment"_s, 0.0);
    b.bLoyaltyPoints = readOr(rs, u"bLoyaltyPoints"_s, 0.0);
    b.bOpen = readOr(rs, u"bOpen"_s, false);
    b.bIsBill = readOr(rs, u"bIsBill"_s, false);
    b.bIsLoyaltyBill = readOr(rs, u"bIsLoyaltyBill"_s, false);
    b.bShift = readOr(rs, u"bShift"_s, 0);
    b.bSynchID = readOr(rs, u"bSynchID"_s, 0);
    b.bTimeLeft = readOr(rs, u"bTimeLeft"_s, 0);
    b.settleable = holdsValue(rs, u"bCustomer"_s) && holdsValue(rs, u"bAmount"_s) && holdsValue(rs, u"bPayment"_s)
                   && holdsValue(rs, u"bLoyaltyPoints"_s) && holdsValue(rs, u"bLPPayment"_s);
    return b;
}

std::optional<ComputerUseLine> BillStore::computerUseLine(std::int32_t billId)
{
    const RecordsetPtr rs = query(u"SELECT * FROM BillingDetails WHERE bdBill = :pBill AND bdServiceType = 1"
                                  " ORDER BY bdID LIMIT 1"_s,
                                  {{u"pBill"_s, P::Long, billId}});
    if (!rs->isOpen() || rs->eof())
        return std::nullopt;
    ComputerUseLine line;
    line.bdID = readOr(rs, u"bdID"_s, 0);
    line.bdServiceStartupTime = readOr(rs, u"bdServiceStartupTime"_s, AutomationDate());
    line.bdServiceQuantity = static_cast<std::int32_t>(readOr(rs, u"bdServiceQuantity"_s, 0.0));
    line.bdUnroundedAmount = readOr(rs, u"bdUnroundedAmount"_s, Currency());
    line.bdLPUnroundedAmount = readOr(rs, u"bdLPUnroundedAmount"_s, Currency());
    line.bdLoyaltyPoints = readOr(rs, u"bdLoyaltyPoints"_s, 0.0);
    return line;
}

std::optional<std::int32_t> BillStore::addRunningBill(const RunningBillRow& row)
{
    const QString amounts = row.loyalty ? u"bLPAmount, bLPUnroundedAmount, bLPPayment"_s
                                        : u"bAmount, bUnroundedAmount, bPayment"_s;
    return insert(u"INSERT INTO Billing (%1, bCustomer, bTime, bWsName, bShift, bOpen, bIsBill, bTimeLeft, bCredit,"
                  " bCustomerGroup, bSite, bLoyaltyPoints, bIsLoyaltyBill, bEmployee) VALUES (:pAmount, :pUnrounded,"
                  " :pPayment, :pCustomer, :pTime, :pWsName, :pShift, -1, 0, :pTimeLeft, :pCredit, :pGroup, :pSite,"
                  " :pPoints, :pLoyalty, :pEmployee)"_s.arg(amounts),
                  runningBillParameters(row));
}

bool BillStore::rewriteRunningBill(std::int32_t id, const RunningBillRow& row)
{
    const bool ran = run(u"UPDATE Billing SET %1, bCustomer = :pCustomer, bTime = :pTime, bWsName = :pWsName,"
                         " bShift = :pShift, bOpen = -1, bIsBill = 0, bTimeLeft = :pTimeLeft, bCredit = :pCredit,"
                         " bCustomerGroup = :pGroup, bSite = :pSite, bLoyaltyPoints = :pPoints,"
                         " bIsLoyaltyBill = :pLoyalty, bEmployee = :pEmployee WHERE bID = :pID"_s
                             .arg(billAmountColumns(row.loyalty)),
                         withKey(runningBillParameters(row), {u"pID"_s, P::Long, id}));
    return ran && changedRows() == 1;
}

bool BillStore::saveRunningBill(std::int32_t id, const RunningBillRow& row)
{
    const bool ran = run(u"UPDATE Billing SET %1, bCustomer = :pCustomer, bWsName = :pWsName, bOpen = -1,"
                         " bIsBill = 0, bTimeLeft = :pTimeLeft, bCredit = :pCredit, bLoyaltyPoints = :pPoints"
                         " WHERE bID = :pID"_s.arg(billAmountColumns(row.loyalty)),
                         withKey(runningBillMinuteParameters(row), {u"pID"_s, P::Long, id}));
    return ran && changedRows() == 1;
}

std::optional<std::int32_t> BillStore::addComputerUseLine(const ComputerUseRow& row)
{
    const QString amounts = row.loyalty ? u"bdLPAmount, bdLPUnroundedAmount"_s : u"bdAmount, bdUnroundedAmount"_s;
    return insert(u"INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceID, bdServiceDescription,"
                  " bdServiceStartupTime, bdServiceQuantity, bdServiceUnit, bdServiceRate, %1, bdWsName, bdSite,"
                  " bdLoyaltyPoints) VALUES (:pBill, 1, 'Computer Use', :pDescription, :pStart, :pMinutes, :pUnit,"
                  " :pRate, :pAmount, :pUnrounded, :pWsName, :pSite, :pPoints)"_s.arg(amounts),
                  computerUseParameters(row));
}

bool BillStore::rewriteComputerUseLine(std::int32_t lineId, const ComputerUseRow& row)
{
    const bool ran = run(u"UPDATE BillingDetails SET bdBill = :pBill, bdServiceType = 1, bdServiceID = 'Computer Use',"
                         " bdServiceDescription = :pDescription, bdServiceStartupTime = :pStart,"
                         " bdServiceQuantity = :pMinutes, bdServiceUnit = :pUnit, bdServiceRate = :pRate, %1,"
                         " bdWsName = :pWsName, bdSite = :pSite, bdLoyaltyPoints = :pPoints WHERE bdID = :pLine"_s
                             .arg(lineAmountColumns(row.loyalty)),
                         withKey(computerUseParameters(row), {u"pLine"_s, P::Long, lineId}));
    return ran && changedRows() == 1;
}

bool BillStore::saveComputerUseLine(std::int32_t lineId, const ComputerUseRow& row)
{
    const bool ran = run(u"UPDATE BillingDetails SET bdServiceQuantity = :pMinutes, bdServiceRate = :pRate, %1,"
                         " bdWsName = :pWsName, bdLoyaltyPoints = :pPoints WHERE bdID = :pLine"_s
                             .arg(lineAmountColumns(row.loyalty)),
                         withKey(computerUseMinuteParameters(row), {u"pLine"_s, P::Long, lineId}));
    return ran && changedRows() == 1;
}

bool BillStore::finishBill(const FinishedBill& bill)
{
    const QString billAmounts = bill.loyalty ? u"bLPAmount = :pAmount, bLPUnroundedAmount = :pUnrounded"_s
                                             : u"bAmount = :pAmount, bUnroundedAmount = :pUnrounded"_s;
    const bool rowDone =
        run(u"UPDATE Billing SET %1, bWsName = :pWsName, bOpen = :pOpen, bIsBill = -1, bSynchID = :pSID,"
            " bSite = :pSite, bLoyaltyPoints = :pPoints, bEmployee = :pEmployee WHERE bID = :pID"_s.arg(billAmounts),
            {{u"pID"_s, P::Long, bill.billId},
             {u"pAmount"_s, P::Currency, bill.amount},
             {u"pUnrounded"_s, P::Currency, bill.unroundedAmount},
             {u"pWsName"_s, P::Text, bill.wsName},
             {u"pOpen"_s, P::Boolean, bill.open},
             {u"pSID"_s, P::Long, bill.synchId},
             {u"pSite"_s, P::Text, bill.site},
             {u"pPoints"_s, P::Double, bill.points},
             {u"pEmployee"_s, P::Text, bill.employee}})
        && changedRows() == 1;
    if (!rowDone)
        return false;
    ComputerUseRow line;
    line.minutes = bill.minutes;
    line.priceList = bill.priceList;
    line.amount = bill.lineAmount;
    line.unroundedAmount = bill.lineUnroundedAmount;
    line.wsName = bill.wsName;
    line.points = bill.linePoints;
    line.loyalty = bill.loyalty;
    return saveComputerUseLine(bill.lineId, line);
}

RecordsetPtr BillStore::openBills()
{
    return query(u"SELECT * FROM OpenBills ORDER BY bID"_s, {});
}

RecordsetPtr BillStore::billWithMinutes(std::int32_t id)
{
    return query(u"SELECT * FROM Bills WHERE bID = :pBillID"_s, {{u"pBillID"_s, P::Long, id}});
}

std::optional<std::pair<Currency, double>> BillStore::otherLinesSum(std::int32_t billId)
{
    auto command = Command::create(connection_, u"SELECT SUM(bdAmount) AS SumAmount, SUM(bdLoyaltyPoints) AS SumPoints"
                                                " FROM BillingDetails WHERE bdBill = :pBill AND bdServiceType <> 1"_s);
    command->setParameter(u"pBill"_s, P::Long, billId);
    command->declareColumn(u"SumAmount"_s, ColumnKind::Currency);
    command->declareColumn(u"SumPoints"_s, ColumnKind::Double);
    auto rs = Recordset::create();
    if (!rs->open(command) || rs->eof())
        return std::nullopt;
    return std::make_pair(readOr(rs, u"SumAmount"_s, Currency()), readOr(rs, u"SumPoints"_s, 0.0));
}

bool BillStore::closeBill(std::int32_t id, std::int32_t synchId)
{
    return run(u"UPDATE Billing SET bOpen = 0, bSynchID = :pSID WHERE bID = :pID"_s,
               {{u"pID"_s, P::Long, id}, {u"pSID"_s, P::Long, synchId}})
           && changedRows() == 1;
}

bool BillStore::reopenBill(std::int32_t id)
{
    return run(u"UPDATE Billing SET bOpen = -1, bSynchID = 0 WHERE bID = :pID"_s, {{u"pID"_s, P::Long, id}})
           && changedRows() == 1;
}

bool BillStore::billPayment(std::int32_t id, double amount, bool open)
{
    return run(u"UPDATE Billing SET bPayment = :pAmount, bOpen = :pOpen WHERE bID = :pID"_s,
               {{u"pID"_s, P::Long, id}, {u"pAmount"_s, P::Currency, amount}, {u"pOpen"_s, P::Boolean, open}})
           && changedRows() == 1;
}

bool BillStore::billCredit(std::int32_t id, double amount)
{
    return run(u"UPDATE Billing SET bCredit = :pAmount WHERE bID = :pID"_s,
               {{u"pID"_s, P::Long, id}, {u"pAmount"_s, P::Currency, amount}})
           && changedRows() == 1;
}

std::optional<std::int32_t> BillStore::addPaymentRow(const QString& customer, double amount, std::int32_t shift,
                                                     AutomationDate time, const QString& customerGroup,
                                                     std::int32_t synchId, const QString& site,
                                                     const QString& employee)
{
    return insert(u"INSERT INTO Billing (bCustomer, bIsBill, bPayment, bShift, bTime, bCustomerGroup, bOpen, bSynchID,"
                  " bSite, bEmployee) VALUES (:pCustomer, -1, :pAmount, :pShift, :pTime, :pGroup, 0, :pSID, :pSite,"
                  " :pEmployee)"_s,
                  {{u"pCustomer"_s, P::Text, customer},
                   {u"pAmount"_s, P::Currency, amount},
                   {u"pShift"_s, P::Long, shift},
                   {u"pTime"_s, P::Date, time},
                   {u"pGroup"_s, P::Text, customerGroup},
                   {u"pSID"_s, P::Long, synchId},
                   {u"pSite"_s, P::Text, site},
                   {u"pEmployee"_s, P::Text, employee}});
}

std::vector<std::int32_t> BillStore::runningSessionBills()
{
    std::vector<std::int32_t> ids;
    const RecordsetPtr rs = query(u"SELECT bID FROM Billing WHERE bIsBill = 0 ORDER BY bID"_s, {});
    for (; rs->isOpen() && !rs->eof(); rs->moveNext())
        ids.push_back(readOr(rs, u"bID"_s, 0));
    return ids;
}

bool BillStore::storeRunningBill(std::int32_t id, std::int32_t synchId)
{
    return run(u"UPDATE Billing SET bIsBill = -1, bSynchID = :pSID WHERE bID = :pID AND bIsBill = 0"_s,
               {{u"pID"_s, P::Long, id}, {u"pSID"_s, P::Long, synchId}})
           && changedRows() == 1;
}

// Sums over an empty (Null) total stay Null, as the store keeps them.
bool BillStore::addToCustomerTotals(const QString& customer, double billed, double paid, double points,
                                    double pointsPaid)
{
    return run(u"UPDATE Customers SET cUsedPoints = cUsedPoints + :pPointsPaid, cTotalAmount = cTotalAmount + :pBilled,"
               " cTotalPayment = cTotalPayment + :pPaid, cAwardedPoints = cAwardedPoints + :pPoints"
               " WHERE cID = :pID"_s,
               {{u"pID"_s, P::Text, customer},
                {u"pPointsPaid"_s, P::Double, pointsPaid},
                {u"pBilled"_s, P::Currency, billed},
                {u"pPaid"_s, P::Currency, paid},
                {u"pPoints"_s, P::Double, points}})
           && changedRows() == 1;
}

bool BillStore::insertAccountMovement(const AccountMovement& m)
{
    return insert(u"INSERT INTO CustomerAccountUpdates (cauCustomer, cauSynchID, cauLPAmountPaid, cauAmountBilled,"
                  " cauAmountPaid, cauSite, cauPointsAwarded) VALUES (:pCustomer, :pSID, :pPointsPaid, :pBilled,"
                  " :pPaid, :pSite, :pPoints)"_s,
                  {{u"pCustomer"_s, P::Text, m.customer},
                   {u"pSID"_s, P::Long, m.synchId},
                   {u"pPointsPaid"_s, P::Double, m.pointsPaid},
                   {u"pBilled"_s, P::Currency, m.billed},
                   {u"pPaid"_s, P::Currency, m.paid},
                   {u"pSite"_s, P::Text, m.site},
                   {u"pPoints"_s, P::Double, m.pointsAwarded}})
        .has_value();
}

bool BillStore::resetCustomerTotals(const QString& customer)
{
    return run(u"UPDATE Customers SET cTotalTime = 0, cTotalAmount = 0, cTotalPayment = 0 WHERE cID = :pID"_s,
               {{u"pID"_s, P::Text, customer}})
           && changedRows() == 1;
}

bool BillStore::closeOpenBillsOf(const QString& customer)
{
    return run(u"UPDATE Billing SET bOpen = 0 WHERE bCustomer = :pID AND bOpen = -1 AND bIsBill = -1"_s,
               {{u"pID"_s, P::Text, customer}});
}

RecordsetPtr BillStore::customerRow(const QString& customer)
{
    return query(u"SELECT * FROM Customers WHERE cID = :pID"_s, {{u"pID"_s, P::Text, customer}});
}

bool BillStore::customerExists(const QString& customer)
{
    const RecordsetPtr rs = customerRow(customer);
    return rs->isOpen() && !rs->eof();
}

std::optional<QString> BillStore::customerPassword(const QString& customer)
{
    const RecordsetPtr rs = customerRow(customer);
    if (!rs->isOpen() || rs->eof())
        return std::nullopt;
    if (!readOr(rs, u"cCanChangePassword"_s, false))
        return std::nullopt;
    return readOr(rs, u"cPassword"_s, QString());
}

bool BillStore::setCustomerPassword(const QString& customer, const QString& password)
{
    return run(u"UPDATE Customers SET cPassword = :pPassword WHERE cID = :pID"_s,
               {{u"pID"_s, P::Text, customer}, {u"pPassword"_s, P::Text, password}})
           && changedRows() == 1;
}

bool BillStore::addUrlStat(std::int32_t bill, const QString& customer, const QString& url, const QString& domain,
                           const QString& level1, const QString& level2)
{
    return run(u"INSERT INTO UrlStats (usBillID, usCustomerID, usUrl, usUrlDomain, usUrlLevel1, usUrlLevel2)"
               " VALUES (:pBill, :pCustomer, :pUrl, :pDomain, :pLevel1, :pLevel2)"_s,
               {{u"pBill"_s, P::Long, bill},
                {u"pCustomer"_s, P::Text, customer},
                {u"pUrl"_s, P::Text, url},
                {u"pDomain"_s, P::Text, domain},
                {u"pLevel1"_s, P::Text, level1},
                {u"pLevel2"_s, P::Text, level2}});
}

RecordsetPtr BillStore::service(const QString& id)
{
    return query(u"SELECT * FROM Services WHERE sID = :pID"_s, {{u"pID"_s, P::Text, id}});
}

std::optional<std::int32_t> BillStore::addSuiteRecord(const SuiteRecord& r)
{
    auto text = [](const std::optional<QString>& value) { return value ? Variant(*value) : Variant::null(); };
    return insert(u"INSERT INTO QLTBilling (qltOVBill, qltAmount, qltCustomer, qltTime, qltWsName, qltPayment,"
                  " qltShift, qltCustomerGroup, qltSuite, qltServiceType, qltServiceID, qltServiceDescription,"
                  " qltServiceQuantity, qltServiceUnit, qltServiceRate, QLTDayID) VALUES (:pBill, :pAmount,"
                  " :pCustomer, :pTime, :pWsName, 0, :pShift, :pGroup, :pSuite, 2, :pService, :pDescription,"
                  " :pQuantity, :pUnit, :pRate, :pDay)"_s,
                  {{u"pBill"_s, P::Long, r.bill},
                   {u"pAmount"_s, P::Currency, r.amount},
                   {u"pCustomer"_s, P::Text, r.customer},
                   {u"pTime"_s, P::Date, r.time},
                   {u"pWsName"_s, P::Text, r.wsName},
                   {u"pShift"_s, P::Long, r.shift},
                   {u"pGroup"_s, P::Text, text(r.customerGroup)},
                   {u"pSuite"_s, P::Text, text(r.suite)},
                   {u"pService"_s, P::Text, r.serviceId},
                   {u"pDescription"_s, P::Text, text(r.description)},
                   {u"pQuantity"_s, P::Double, r.quantity},
                   {u"pUnit"_s, P::Text, text(r.unit)},
                   {u"pRate"_s, P::Currency, r.rate},
                   {u"pDay"_s, P::Long, r.dayId}});
}

std::optional<std::int32_t> BillStore::read(const QString& key)
{
    const RecordsetPtr rs =
        query(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = :pKey"_s, {{u"pKey"_s, P::Text, key}});
    if (!rs->isOpen() || rs->eof())
        return std::nullopt;
    return toLong(rs->value(u"rsValue"_s));
}

bool BillStore::write(const QString& key, std::int32_t value, QString& error)
{
    const bool updated = run(u"UPDATE RecordsSynchronizationID SET rsValue = :pValue WHERE rsID = :pKey"_s,
                             {{u"pKey"_s, P::Text, key}, {u"pValue"_s, P::Long, value}});
    bool stored = updated && changedRows() == 1;
    if (updated && !stored)
        stored = run(u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES (:pKey, :pValue)"_s,
                     {{u"pKey"_s, P::Text, key}, {u"pValue"_s, P::Long, value}});
    if (!stored)
        error = lastError_;
    return stored;
}

void BillStore::stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site)
{
    stampLines(billId, synchId, site);
}

bool BillStore::stampLines(std::int32_t billId, std::int32_t synchId, const QString& site)
{
    return run(u"UPDATE BillingDetails SET bdSynchID = :pSID, bdSite = :pSite WHERE bdBill = :pBill"_s,
               {{u"pBill"_s, P::Long, billId}, {u"pSID"_s, P::Long, synchId}, {u"pSite"_s, P::Text, site}});
}

} // namespace ov
