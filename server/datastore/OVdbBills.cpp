// Statements over bills (Billing and its stored queries), bill lines
// (BillingDetails) and URL statistics.

#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"

#include "common/automation/Conversions.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

// The pages' "recent bills to send" list is a short page of rows.
constexpr std::int32_t ToSendRows = 20;

using P = ParameterType;

// Amount columns of the money and the points variant of a bill write.
QString billWriteText(const char* amountColumn, const char* unroundedColumn)
{
    return u"UPDATE Billing SET %1 = :pAmount, %2 = :pUnroundedAmount, bWsName = :pWsName, bOpen = :pOpen,"
           " bIsBill = -1, bSynchID = :pSID, bSite = :pSite, bLoyaltyPoints = :pPoints, bEmployee = :pEmployee"
           " WHERE bID = :pID"_s.arg(QLatin1String(amountColumn), QLatin1String(unroundedColumn));
}

QString billingDetailsWriteText(const char* amountColumn, const char* unroundedColumn)
{
    return u"UPDATE BillingDetails SET %1 = :pAmount, %2 = :pUnroundedAmount, bdWsName = :pWsName,"
           " bdServiceQuantity = :pServiceQuantity, bdServiceRate = :pServiceRate, bdLoyaltyPoints = :pPoints"
           " WHERE bdBill = :pID AND bdID = :pBillDetailID"_s.arg(QLatin1String(amountColumn),
                                                                  QLatin1String(unroundedColumn));
}

} // namespace

void OVdb::MakeAllBills()
{
    runWriter(u"UPDATE Billing SET bIsBill = -1 WHERE bIsBill = 0"_s);
}

RecordsetPtr OVdb::Bill(std::int32_t pBill)
{
    return runReader(u"SELECT * FROM Bills WHERE bID = :pBillID"_s, {{u"pBillID"_s, P::Long, pBill}});
}

RecordsetPtr OVdb::OpenBills()
{
    return runReader(u"SELECT * FROM OpenBills ORDER BY bID"_s);
}

void OVdb::CloseBill(std::int32_t pID)
{
    runWriter(u"UPDATE Billing SET bOpen = 0 WHERE bID = :pID"_s, {{u"pID"_s, P::Long, pID}});
}

// The statement names its bill id pCustomerID; it is the bill's id all the same.
void OVdb::BillPayment(std::int32_t pID, double pAmount, std::int16_t pOpen)
{
    runWriter(u"UPDATE Billing SET bPayment = :pPaymentAmount, bOpen = :pBillOpen WHERE bID = :pCustomerID"_s,
              {{u"pCustomerID"_s, P::Long, pID},
               {u"pPaymentAmount"_s, P::Currency, pAmount},
               {u"pBillOpen"_s, P::Integer, pOpen}});
}

void OVdb::openBill(std::int32_t pID)
{
    runWriter(u"UPDATE Billing SET bOpen = -1, bSynchID = 0 WHERE bID = :pID"_s, {{u"pID"_s, P::Long, pID}});
}

void OVdb::UpdateBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, double pAwardedPoints)
{
    runWriter(u"UPDATE Billing SET bAmount = :pAmount, bUnroundedAmount = :pUnroundedAmount,"
              " bLoyaltyPoints = :pAwardedPoints WHERE bID = :pID"_s,
              {{u"pID"_s, P::Long, pID},
               {u"pAmount"_s, P::Currency, pAmount},
               {u"pUnroundedAmount"_s, P::Currency, pUnroundedAmount},
               {u"pAwardedPoints"_s, P::Double, pAwardedPoints}});
}

void OVdb::MakeBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, const QString& pWSName,
                    std::int16_t pOpen, std::int32_t pSID, const QString& pSite, double pPoints,
                    const QString& pEmployee)
{
    static const QString text = billWriteText("bAmount", "bUnroundedAmount");
    writeBill(text, pID, pAmount, pUnroundedAmount, pWSName, pOpen, pSID, pSite, pPoints, pEmployee);
}

void OVdb::MakeLoyaltyBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, const QString& pWSName,
                           std::int16_t pOpen, std::int32_t pSID, const QString& pSite, double pPoints,
                           const QString& pEmployee)
{
    static const QString text = billWriteText("bLPAmount", "bLPUnroundedAmount");
    writeBill(text, pID, pAmount, pUnroundedAmount, pWSName, pOpen, pSID, pSite, pPoints, pEmployee);
}

void OVdb::writeBill(const QString& text, std::int32_t pID, Currency pAmount, Currency pUnroundedAmount,
                     const QString& pWSName, std::int16_t pOpen, std::int32_t pSID, const QString& pSite,
                     double pPoints, const QString& pEmployee)
{
    runWriter(text, {{u"pID"_s, P::Long, pID},
                     {u"pAmount"_s, P::Currency, pAmount},
                     {u"pUnroundedAmount"_s, P::Currency, pUnroundedAmount},
                     {u"pWSName"_s, P::Text, pWSName},
                     {u"pOpen"_s, P::Integer, pOpen},
                     {u"pSID"_s, P::Long, pSID},
                     {u"pSite"_s, P::Text, pSite},
                     {u"pPoints"_s, P::Double, pPoints},
                     {u"pEmployee"_s, P::Text, pEmployee}});
}

RecordsetPtr OVdb::RecentBills()
{
    return runReader(u"SELECT * FROM RecentBills"_s);
}

// As in BillPayment, the bill id goes by the name pCustomerID.
void OVdb::UpdateBillCredit(std::int32_t pID, double pAmount)
{
    runWriter(u"UPDATE Billing SET bCredit = :pCreditAmount WHERE bID = :pCustomerID"_s,
              {{u"pCustomerID"_s, P::Long, pID}, {u"pCreditAmount"_s, P::Currency, pAmount}});
}

void OVdb::ResetBillingHistory(const QString& CustomerID)
{
    runWriter(u"UPDATE Billing SET bOpen = 0 WHERE bCustomer = :CustomerID AND bOpen = -1 AND bIsBill = -1"_s,
              {{u"CustomerID"_s, P::Text, CustomerID}});
}

void OVdb::toNewShift(std::int32_t pShift)
{
    runWriter(u"UPDATE Billing SET bShift = :pShift WHERE bOpen = -1 OR bIsBill = 0"_s,
              {{u"pShift"_s, P::Long, pShift}});
}

RecordsetPtr OVdb::Bills()
{
    return runReader(u"SELECT * FROM Billing ORDER BY bID"_s);
}

RecordsetPtr OVdb::ToSend(std::int32_t pSyncID)
{
    return runReader(u"SELECT * FROM Billing WHERE bSentId >= :pSyncID ORDER BY bID LIMIT :pTop"_s,
                     {{u"pSyncID"_s, P::Long, pSyncID}, {u"pTop"_s, P::Long, ToSendRows}});
}

RecordsetPtr OVdb::BillDetail(std::int32_t BillId)
{
    return runReader(u"SELECT * FROM BillingDetails WHERE bdBill = :bID ORDER BY bdID"_s,
                     {{u"bID"_s, P::Long, BillId}});
}

RecordsetPtr OVdb::BillDetails()
{
    return runReader(u"SELECT * FROM BillingDetails ORDER BY bdID"_s);
}

RecordsetPtr OVdb::BillingDetailsBill(std::int32_t pBill)
{
    return runReader(u"SELECT * FROM BillingDetails WHERE bdBill = :pBill AND bdServiceType = 1 ORDER BY bdID"_s,
                     {{u"pBill"_s, P::Long, pBill}});
}

void OVdb::MakeBillingDetails(std::int32_t pID, const QString& pWSName, std::int32_t pBillDetailID,
                              double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                              Currency pUnroundedAmount, double pPoints)
{
    static const QString text = billingDetailsWriteText("bdAmount", "bdUnroundedAmount");
    writeBillingDetails(text, pID, pWSName, pBillDetailID, pServiceQuantity, pServiceRate, pAmount,
                        pUnroundedAmount, pPoints);
}

void OVdb::MakeLoyaltyBillingDetails(std::int32_t pID, const QString& pWSName, std::int32_t pBillDetailID,
                                     double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                                     Currency pUnroundedAmount, double pPoints)
{
    static const QString text = billingDetailsWriteText("bdLPAmount", "bdLPUnroundedAmount");
    writeBillingDetails(text, pID, pWSName, pBillDetailID, pServiceQuantity, pServiceRate, pAmount,
                        pUnroundedAmount, pPoints);
}

void OVdb::writeBillingDetails(const QString& text, std::int32_t pID, const QString& pWSName,
                               std::int32_t pBillDetailID, double pServiceQuantity, const QString& pServiceRate,
                               Currency pAmount, Currency pUnroundedAmount, double pPoints)
{
    runWriter(text, {{u"pID"_s, P::Long, pID},
                     {u"pWSName"_s, P::Text, pWSName},
                     {u"pBillDetailID"_s, P::Long, pBillDetailID},
                     {u"pServiceQuantity"_s, P::Double, pServiceQuantity},
                     {u"pServiceRate"_s, P::Text, pServiceRate},
                     {u"pAmount"_s, P::Currency, pAmount},
                     {u"pUnroundedAmount"_s, P::Currency, pUnroundedAmount},
                     {u"pPoints"_s, P::Double, pPoints}});
}

// One amount fills both the rounded and the unrounded column of the new line.
void OVdb::AddBillService(std::int32_t pID, const QString& pWSName, std::int16_t pServiceType,
                          const QString& pServiceID, const QString& pServiceDescription, const QString& pServiceUnit,
                          double ServiceTax, double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                          double pPoints)
{
    runWriter(u"INSERT INTO BillingDetails (bdBill, bdWsName, bdServiceType, bdServiceID, bdServiceDescription,"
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
    return runReader(u"SELECT SUM(bdAmount) AS SumAmount, SUM(bdUnroundedAmount) AS SumUnroundedAmount,"
                     " SUM(bdLoyaltyPoints) AS SumPoints FROM BillingDetails"
                     " WHERE bdBill = :pBill AND bdServiceType <> :pSelectType"_s,
                     {{u"pBill"_s, P::Long, pID}, {u"pSelectType"_s, P::Integer, SelectType}},
                     {{u"SumAmount"_s, ColumnKind::Currency},
                      {u"SumUnroundedAmount"_s, ColumnKind::Currency},
                      {u"SumPoints"_s, ColumnKind::Double}});
}

void OVdb::DeleteService(std::int32_t bdID)
{
    runWriter(u"DELETE FROM BillingDetails WHERE bdID = :pID"_s, {{u"pID"_s, P::Long, bdID}});
}

std::int32_t OVdb::MaxBillID()
{
    const Variant value =
        runSingleValue(u"SELECT MAX(bID) AS maxID FROM Billing"_s, u"maxID"_s, {}, {{u"maxID"_s, ColumnKind::Long}});
    return toLong(value).value_or(0);
}

RecordsetPtr OVdb::NotBills()
{
    return runReader(u"SELECT * FROM Billing WHERE bIsBill = 0 ORDER BY bID"_s);
}

RecordsetPtr OVdb::URLStats()
{
    return runReader(u"SELECT * FROM UrlStats"_s);
}

void OVdb::addBillMembers(MemberTable<OVdb>& table)
{
    table.method(u"MakeAllBills"_s, &OVdb::MakeAllBills);
    table.method(u"Bill"_s, &OVdb::Bill);
    table.method(u"OpenBills"_s, &OVdb::OpenBills);
    table.method(u"CloseBill"_s, &OVdb::CloseBill);
    table.method(u"BillPayment"_s, &OVdb::BillPayment);
    table.method(u"openBill"_s, &OVdb::openBill);
    table.method(u"UpdateBill"_s, &OVdb::UpdateBill);
    table.method(u"MakeBill"_s, &OVdb::MakeBill);
    table.method(u"MakeLoyaltyBill"_s, &OVdb::MakeLoyaltyBill);
    table.method(u"RecentBills"_s, &OVdb::RecentBills);
    table.method(u"UpdateBillCredit"_s, &OVdb::UpdateBillCredit);
    table.method(u"ResetBillingHistory"_s, &OVdb::ResetBillingHistory);
    table.method(u"toNewShift"_s, &OVdb::toNewShift);
    table.method(u"Bills"_s, &OVdb::Bills);
    table.method(u"ToSend"_s, &OVdb::ToSend);
    table.method(u"BillDetail"_s, &OVdb::BillDetail);
    table.method(u"BillDetails"_s, &OVdb::BillDetails);
    table.method(u"BillingDetailsBill"_s, &OVdb::BillingDetailsBill);
    table.method(u"MakeBillingDetails"_s, &OVdb::MakeBillingDetails);
    table.method(u"MakeLoyaltyBillingDetails"_s, &OVdb::MakeLoyaltyBillingDetails);
    table.method(u"AddBillService"_s, &OVdb::AddBillService);
    table.method(u"BillServicesAmount"_s, &OVdb::BillServicesAmount);
    table.method(u"DeleteService"_s, &OVdb::DeleteService);
    table.method(u"MaxBillID"_s, &OVdb::MaxBillID);
    table.method(u"NotBills"_s, &OVdb::NotBills);
    table.method(u"URLStats"_s, &OVdb::URLStats);
}

} // namespace ov
