// Statements over bills (Billing and its stored queries), bill lines
// (BillingDetails) and URL statistics.

#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"
#include "server/datastore/TableColumns.h"

#include "common/automation/Conversions.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

// The pages' "recent bills to send" list is a short page of rows.
constexpr std::int32_t ToSendRows = 20;

using P = ParameterType;

// The money and the points variant of a bill write differ only in the amount
// columns they name.
QString billWriteText(bool loyalty)
{
    // The text sets bIsBill to -1 in both variants, so writing a running row this way also makes
    // it a bill. Payment, customer, start time and shift are not among the columns and keep their
    // values.
    const Billing::AmountColumns c = Billing::amountColumns(loyalty);
    return u"UPDATE %1 SET %2 = :pAmount, %3 = :pUnroundedAmount, %4 = :pWsName, %5 = :pOpen, %6 = -1, %7 = :pSID,"
           " %8 = :pSite, %9 = :pPoints, %10 = :pEmployee WHERE %11 = :pID"_s
        .arg(Billing::table, c.amount, c.unroundedAmount, Billing::bWsName, Billing::bOpen, Billing::bIsBill,
             Billing::bSynchID, Billing::bSite, Billing::bLoyaltyPoints, Billing::bEmployee, Billing::bID);
}

// The condition asks for both the bill and the line id, so a line id that belongs to another bill
// changes 0 rows instead of altering that bill's line.
QString billingDetailsWriteText(bool loyalty)
{
    const BillingDetails::AmountColumns c = BillingDetails::amountColumns(loyalty);
    return u"UPDATE %1 SET %2 = :pAmount, %3 = :pUnroundedAmount, %4 = :pWsName, %5 = :pServiceQuantity,"
           " %6 = :pServiceRate, %7 = :pPoints WHERE %8 = :pID AND %9 = :pBillDetailID"_s
        .arg(BillingDetails::table, c.amount, c.unroundedAmount, BillingDetails::bdWsName,
             BillingDetails::bdServiceQuantity, BillingDetails::bdServiceRate, BillingDetails::bdLoyaltyPoints,
             BillingDetails::bdBill, BillingDetails::bdID);
}

} // namespace

// Turns every running row into a bill in one go and gives their number. The open flags stay as
// they were, so a row that was running and open becomes an open bill. No synchronization number is
// set, unlike in storeRunningBill.
Expected<int> OVdb::MakeAllBills()
{
    static const QString text = u"UPDATE %1 SET %2 = -1 WHERE %2 = 0"_s.arg(Billing::table, Billing::bIsBill);
    return runWriter(text);
}

// Reads the stored query Bills, whose definition decides which rows and columns can appear;
// billRow goes to the Billing table itself.
RecordsetPtr OVdb::Bill(std::int32_t pBill)
{
    return runReader(u"SELECT * FROM Bills WHERE bID = :pBillID"_s, {{u"pBillID"_s, P::Long, pBill}});
}

// The stored query chooses the rows, and the order is set here so that it does not depend on that
// query.
RecordsetPtr OVdb::OpenBills()
{
    return runReader(u"SELECT * FROM OpenBills ORDER BY bID"_s);
}

// Clears the open flag and nothing else. The synchronization number stays, whereas closeStoredBill
// sets both.
Expected<int> OVdb::CloseBill(std::int32_t pID)
{
    static const QString text = u"UPDATE %1 SET %2 = 0 WHERE %3 = :pID"_s
        .arg(Billing::table, Billing::bOpen, Billing::bID);
    return runWriter(text, {{u"pID"_s, P::Long, pID}});
}

// The statement names its bill id pCustomerID; it is the bill's id all the same.
Expected<int> OVdb::BillPayment(std::int32_t pID, double pAmount, std::int16_t pOpen)
{
    // The payment replaces the stored one and is not added to it: 5 followed by 3 leaves 3. The
    // open flag is written in the same statement, so the caller must pass the state wanted
    // afterwards, -1 for open or 0 for closed.
    static const QString text = u"UPDATE %1 SET %2 = :pPaymentAmount, %3 = :pBillOpen WHERE %4 = :pCustomerID"_s.arg(
        Billing::table, Billing::bPayment, Billing::bOpen, Billing::bID);
    return runWriter(text, {{u"pCustomerID"_s, P::Long, pID},
                            {u"pPaymentAmount"_s, P::Currency, pAmount},
                            {u"pBillOpen"_s, P::Integer, pOpen}});
}

// Reopening also sets the synchronization number back to 0, so the stamp of the earlier closing is
// gone. CloseBill does not bring one back; closeStoredBill does.
Expected<int> OVdb::openBill(std::int32_t pID)
{
    static const QString text = u"UPDATE %1 SET %2 = -1, %3 = 0 WHERE %4 = :pID"_s
        .arg(Billing::table, Billing::bOpen, Billing::bSynchID, Billing::bID);
    return runWriter(text, {{u"pID"_s, P::Long, pID}});
}

// Writes the money columns whatever the bill's loyalty flag says, and has no points-paid variant
// as MakeBill does. The open and bill flags are untouched, so a running row stays a running row.
Expected<int> OVdb::UpdateBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, double pAwardedPoints)
{
    static const QString text = u"UPDATE %1 SET %2 = :pAmount, %3 = :pUnroundedAmount, %4 = :pAwardedPoints WHERE %5 = :pID"_s
        .arg(Billing::table, Billing::bAmount, Billing::bUnroundedAmount, Billing::bLoyaltyPoints, Billing::bID);
    return runWriter(text,
              {{u"pID"_s, P::Long, pID},
               {u"pAmount"_s, P::Currency, pAmount},
               {u"pUnroundedAmount"_s, P::Currency, pUnroundedAmount},
               {u"pAwardedPoints"_s, P::Double, pAwardedPoints}});
}

// This and MakeLoyaltyBill differ only in the text they build once and hand to writeBill.
Expected<int> OVdb::MakeBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, const QString& pWSName,
                    std::int16_t pOpen, std::int32_t pSID, const QString& pSite, double pPoints,
                    const QString& pEmployee)
{
    static const QString text = billWriteText(false);
    return writeBill(text, pID, pAmount, pUnroundedAmount, pWSName, pOpen, pSID, pSite, pPoints, pEmployee);
}

// Puts the amounts in the points-paid columns. The row's bIsLoyaltyBill flag is not part of the
// statement and stays as it was.
Expected<int> OVdb::MakeLoyaltyBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, const QString& pWSName,
                           std::int16_t pOpen, std::int32_t pSID, const QString& pSite, double pPoints,
                           const QString& pEmployee)
{
    static const QString text = billWriteText(true);
    return writeBill(text, pID, pAmount, pUnroundedAmount, pWSName, pOpen, pSID, pSite, pPoints, pEmployee);
}

// Binds the values for either text of billWriteText, so a placeholder added there needs its value
// here, and both variants then receive it. The amounts are bound as Currency for the points
// variant too.
Expected<int> OVdb::writeBill(const QString& text, std::int32_t pID, Currency pAmount, Currency pUnroundedAmount,
                     const QString& pWSName, std::int16_t pOpen, std::int32_t pSID, const QString& pSite,
                     double pPoints, const QString& pEmployee)
{
    return runWriter(text, {{u"pID"_s, P::Long, pID},
                     {u"pAmount"_s, P::Currency, pAmount},
                     {u"pUnroundedAmount"_s, P::Currency, pUnroundedAmount},
                     {u"pWSName"_s, P::Text, pWSName},
                     {u"pOpen"_s, P::Integer, pOpen},
                     {u"pSID"_s, P::Long, pSID},
                     {u"pSite"_s, P::Text, pSite},
                     {u"pPoints"_s, P::Double, pPoints},
                     {u"pEmployee"_s, P::Text, pEmployee}});
}

// Which rows count as recent, and their order, is left to the stored query; nothing is added here.
RecordsetPtr OVdb::RecentBills()
{
    return runReader(u"SELECT * FROM RecentBills"_s);
}

// As in BillPayment, the bill id goes by the name pCustomerID.
Expected<int> OVdb::UpdateBillCredit(std::int32_t pID, double pAmount)
{
    // The credit is replaced by pAmount, not increased by it.
    static const QString text = u"UPDATE %1 SET %2 = :pCreditAmount WHERE %3 = :pCustomerID"_s
        .arg(Billing::table, Billing::bCredit, Billing::bID);
    return runWriter(text,
              {{u"pCustomerID"_s, P::Long, pID}, {u"pCreditAmount"_s, P::Currency, pAmount}});
}

// Deletes nothing: it closes the customer's open bills. Rows still running (bIsBill 0) stay open.
// As only open ones match, the count is the number of bills closed, and a second call gives 0.
Expected<int> OVdb::ResetBillingHistory(const QString& CustomerID)
{
    static const QString text = u"UPDATE %1 SET %2 = 0 WHERE %3 = :CustomerID AND %2 = -1 AND %4 = -1"_s
        .arg(Billing::table, Billing::bOpen, Billing::bCustomer, Billing::bIsBill);
    return runWriter(text,
              {{u"CustomerID"_s, P::Text, idAsStored(PeopleTable::Customers, CustomerID)}});
}

// Moves everything unfinished to the new shift: open bills, and rows not yet bills even if they
// are no longer open. A closed bill, with bOpen 0 and bIsBill -1, matches neither test and keeps
// the shift it was closed in.
Expected<int> OVdb::toNewShift(std::int32_t pShift)
{
    static const QString text = u"UPDATE %1 SET %2 = :pShift WHERE %3 = -1 OR %4 = 0"_s
        .arg(Billing::table, Billing::bShift, Billing::bOpen, Billing::bIsBill);
    return runWriter(text,
              {{u"pShift"_s, P::Long, pShift}});
}

// Reads the table, not the stored query Bills despite the likeness of names, so running rows are
// included.
RecordsetPtr OVdb::Bills()
{
    return runReader(u"SELECT * FROM Billing ORDER BY bID"_s);
}

// The bound is inclusive: a row whose bSentId equals pSyncID comes back again. Rows are ordered by
// bill id and not by bSentId, so with 30 matches the result is the 20 lowest bill ids. Rows with a
// Null bSentId never match.
RecordsetPtr OVdb::ToSend(std::int32_t pSyncID)
{
    return runReader(u"SELECT * FROM Billing WHERE bSentId >= :pSyncID ORDER BY bID LIMIT :pTop"_s,
                     {{u"pSyncID"_s, P::Long, pSyncID}, {u"pTop"_s, P::Long, ToSendRows}});
}

// Gives all lines of one bill in the order of their ids, computer use and services together.
RecordsetPtr OVdb::BillDetail(std::int32_t BillId)
{
    return runReader(u"SELECT * FROM BillingDetails WHERE bdBill = :bID ORDER BY bdID"_s,
                     {{u"bID"_s, P::Long, BillId}});
}

// Has no condition, so it reads the lines of every bill, and the result grows with the table.
RecordsetPtr OVdb::BillDetails()
{
    return runReader(u"SELECT * FROM BillingDetails ORDER BY bdID"_s);
}

// Keeps to service type 1, the computer-use lines. There is no limit, so a bill with several gives
// them all, where computerUseLineOf stops at the first.
RecordsetPtr OVdb::BillingDetailsBill(std::int32_t pBill)
{
    return runReader(u"SELECT * FROM BillingDetails WHERE bdBill = :pBill AND bdServiceType = 1 ORDER BY bdID"_s,
                     {{u"pBill"_s, P::Long, pBill}});
}

// Despite its name it updates an existing line. pID is the bill and pBillDetailID the line, and
// both must fit or the count is 0.
Expected<int> OVdb::MakeBillingDetails(std::int32_t pID, const QString& pWSName, std::int32_t pBillDetailID,
                              double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                              Currency pUnroundedAmount, double pPoints)
{
    static const QString text = billingDetailsWriteText(false);
    return writeBillingDetails(text, pID, pWSName, pBillDetailID, pServiceQuantity, pServiceRate, pAmount,
                        pUnroundedAmount, pPoints);
}

// Takes the same values as MakeBillingDetails; only the amount columns in its text differ.
Expected<int> OVdb::MakeLoyaltyBillingDetails(std::int32_t pID, const QString& pWSName, std::int32_t pBillDetailID,
                                     double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                                     Currency pUnroundedAmount, double pPoints)
{
    static const QString text = billingDetailsWriteText(true);
    return writeBillingDetails(text, pID, pWSName, pBillDetailID, pServiceQuantity, pServiceRate, pAmount,
                        pUnroundedAmount, pPoints);
}

// Serves both texts of billingDetailsWriteText, so the names here and the placeholders there have
// to change together. The service type, description and unit of the line cannot be changed this
// way.
Expected<int> OVdb::writeBillingDetails(const QString& text, std::int32_t pID, const QString& pWSName,
                               std::int32_t pBillDetailID, double pServiceQuantity, const QString& pServiceRate,
                               Currency pAmount, Currency pUnroundedAmount, double pPoints)
{
    return runWriter(text, {{u"pID"_s, P::Long, pID},
                     {u"pWSName"_s, P::Text, pWSName},
                     {u"pBillDetailID"_s, P::Long, pBillDetailID},
                     {u"pServiceQuantity"_s, P::Double, pServiceQuantity},
                     {u"pServiceRate"_s, P::Text, pServiceRate},
                     {u"pAmount"_s, P::Currency, pAmount},
                     {u"pUnroundedAmount"_s, P::Currency, pUnroundedAmount},
                     {u"pPoints"_s, P::Double, pPoints}});
}

// One amount fills both the rounded and the unrounded column of the new line.
Expected<int> OVdb::AddBillService(std::int32_t pID, const QString& pWSName, std::int16_t pServiceType,
                          const QString& pServiceID, const QString& pServiceDescription, const QString& pServiceUnit,
                          double ServiceTax, double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                          double pPoints)
{
    // The text uses :pAmount twice, so one bound value is enough for two columns. Only the line is
    // added: the amounts in the Billing row do not move until something like UpdateBill writes
    // them. The result is a row count, not the line's key.
    return runWriter(u"INSERT INTO BillingDetails (bdBill, bdWsName, bdServiceType, bdServiceID, bdServiceDescription,"
              " bdServiceQuantity, bdServiceUnit, bdServiceTax, bdServiceRate, bdAmount, bdUnroundedAmount,"
              " bdLoyaltyPoints) VALUES (:pID, :pwsName, :pServiceType, :pServiceID, :pServiceDescription,"
              " :pServiceQuantity, :pServiceUnit, :pServiceTax, :pServiceRate, :pAmount, :pAmount, :pPoints)"_s,
              {{u"pID"_s, P::Long, pID},
               {u"pWSName"_s, P::Text, pWSName},
               {u"pServiceType"_s, P::Integer, pServiceType},
               {u"pServiceID"_s, P::Text, pServiceID},
               {u"pServiceDescription"_s, P::Text, pServiceDescription},
               {u"pServiceUnit"_s, P::Text, pServiceUnit},
               {u"pServiceTax"_s, P::Double, ServiceTax},
               {u"pServiceQuantity"_s, P::Double, pServiceQuantity},
               {u"pServiceRate"_s, P::Text, pServiceRate},
               {u"pAmount"_s, P::Currency, pAmount},
               {u"pPoints"_s, P::Double, pPoints}});
}

// Always one row; its sums are Null when no line of the bill qualifies.
RecordsetPtr OVdb::BillServicesAmount(std::int32_t pID, std::int16_t SelectType)
{
    // SelectType is the type left out, not the one summed. For lines of type 1 at 10 and type 2 at
    // 3 and 4, passing 1 gives 7. A line whose type is Null is not counted either, since the
    // comparison is then not true.
    return runReader(u"SELECT SUM(bdAmount) AS SumAmount, SUM(bdUnroundedAmount) AS SumUnroundedAmount,"
                     " SUM(bdLoyaltyPoints) AS SumPoints FROM BillingDetails"
                     " WHERE bdBill = :pBill AND bdServiceType <> :pSelectType"_s,
                     {{u"pBill"_s, P::Long, pID}, {u"pSelectType"_s, P::Integer, SelectType}},
                     {{u"SumAmount"_s, ColumnKind::Currency},
                      {u"SumUnroundedAmount"_s, ColumnKind::Currency},
                      {u"SumPoints"_s, ColumnKind::Double}});
}

// Deletes by line id whatever the service type, so a computer-use line goes just as easily. The
// bill's own amounts are not reduced; they have to be written separately.
Expected<int> OVdb::DeleteService(std::int32_t bdID)
{
    return runWriter(u"DELETE FROM BillingDetails WHERE bdID = :pID"_s, {{u"pID"_s, P::Long, bdID}});
}

// Looks only at rows that exist, so the answer falls when the newest bills are deleted.
// highestBillId also considers the sequence and is the one that knows about ids already used.
std::int32_t OVdb::MaxBillID()
{
    const Variant value =
        runSingleValue(u"SELECT MAX(bID) AS maxID FROM Billing"_s, u"maxID"_s, {}, {{u"maxID"_s, ColumnKind::Long}});
    // MAX over an empty table is one row with Null, which becomes 0 here.
    return toLong(value).value_or(0);
}

// Gives the rows that MakeAllBills would turn into bills, whether open or not.
RecordsetPtr OVdb::NotBills()
{
    return runReader(u"SELECT * FROM Billing WHERE bIsBill = 0 ORDER BY bID"_s);
}

// Without an ORDER BY the order of the rows is not guaranteed.
RecordsetPtr OVdb::URLStats()
{
    return runReader(u"SELECT * FROM UrlStats"_s);
}

// Makes the bill methods reachable by name. Those that read are entered directly, while those
// returning Expected<int> go through asSub. A new public statement has to be entered here as well;
// writeBill and writeBillingDetails are shared helpers and are left out.
void OVdb::addBillMembers(MemberTable<OVdb>& table)
{
    table.method(u"MakeAllBills"_s, asSub<&OVdb::MakeAllBills>);
    table.method(u"Bill"_s, &OVdb::Bill);
    table.method(u"OpenBills"_s, &OVdb::OpenBills);
    table.method(u"CloseBill"_s, asSub<&OVdb::CloseBill>);
    table.method(u"BillPayment"_s, asSub<&OVdb::BillPayment>);
    // The names openBill and OpenBills are close but unrelated: this one reopens a single bill,
    // the other lists the open ones.
    table.method(u"openBill"_s, asSub<&OVdb::openBill>);
    table.method(u"UpdateBill"_s, asSub<&OVdb::UpdateBill>);
    table.method(u"MakeBill"_s, asSub<&OVdb::MakeBill>);
    table.method(u"MakeLoyaltyBill"_s, asSub<&OVdb::MakeLoyaltyBill>);
    table.method(u"RecentBills"_s, &OVdb::RecentBills);
    table.method(u"UpdateBillCredit"_s, asSub<&OVdb::UpdateBillCredit>);
    table.method(u"ResetBillingHistory"_s, asSub<&OVdb::ResetBillingHistory>);
    table.method(u"toNewShift"_s, asSub<&OVdb::toNewShift>);
    table.method(u"Bills"_s, &OVdb::Bills);
    table.method(u"ToSend"_s, &OVdb::ToSend);
    table.method(u"BillDetail"_s, &OVdb::BillDetail);
    table.method(u"BillDetails"_s, &OVdb::BillDetails);
    table.method(u"BillingDetailsBill"_s, &OVdb::BillingDetailsBill);
    table.method(u"MakeBillingDetails"_s, asSub<&OVdb::MakeBillingDetails>);
    table.method(u"MakeLoyaltyBillingDetails"_s, asSub<&OVdb::MakeLoyaltyBillingDetails>);
    table.method(u"AddBillService"_s, asSub<&OVdb::AddBillService>);
    table.method(u"BillServicesAmount"_s, &OVdb::BillServicesAmount);
    table.method(u"DeleteService"_s, asSub<&OVdb::DeleteService>);
    table.method(u"MaxBillID"_s, &OVdb::MaxBillID);
    table.method(u"NotBills"_s, &OVdb::NotBills);
    table.method(u"URLStats"_s, &OVdb::URLStats);
}

} // namespace ov
