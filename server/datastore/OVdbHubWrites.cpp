// The statements behind the hub's own members: lines changed at the desk,
// payments in loyalty points, tickets and the printers list. Each gives the
// rows it changed (or the new row's key) or the error that stopped it. Not
// late bound.

#include "server/datastore/OVdb.h"
#include "server/datastore/StoredName.h"

#include <sqlite3.h>

#include <array>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

using P = ParameterType;

// The service type of a bill's computer-use line.
constexpr int ComputerUseType = 1;

// The amount columns a loyalty payment's bill writes, and their values.
QString paymentBillAmountColumns(bool billsAmount)
{
    // The list ends in a comma and a space because it is spliced in directly before the next
    // column; when the amount is left out the empty string leaves the statement well formed. The
    // order must match paymentAmountValues: two money columns, then two points columns.
    return billsAmount ? u"%1, %2, %3, %4, "_s.arg(Billing::bAmount, Billing::bUnroundedAmount, Billing::bLPAmount,
                                                   Billing::bLPUnroundedAmount)
                       : QString();
}

QString paymentLineAmountColumns(bool billsAmount)
{
    // Same order as the bill's list, since both share paymentAmountValues.
    return billsAmount ? u"%1, %2, %3, %4, "_s.arg(BillingDetails::bdAmount, BillingDetails::bdUnroundedAmount,
                                                   BillingDetails::bdLPAmount, BillingDetails::bdLPUnroundedAmount)
                       : QString();
}

QString paymentAmountValues(bool billsAmount)
{
    // Each name appears twice, so one bound value fills both the rounded and the unrounded column.
    return billsAmount ? u":pMoney, :pMoney, :pPoints, :pPoints, "_s : QString();
}

// A text for a payment without an amount and one for a payment with it, built once.
using TextPair = std::array<QString, 2>;
// The order matters: callers index the pair with a bool, so false must be element 0 and true
// element 1.
template <class Build>
TextPair bothVariants(Build build)
{
    return {build(false), build(true)};
}

} // namespace

Expected<RecordsetPtr> OVdb::billLine(std::int32_t billId, std::int32_t lineId)
{
    // The text is built at the first call and kept, since only the bound values change. Both ids
    // must match, so a line of another bill gives no row instead of the wrong line.
    static const QString text = u"SELECT %1, %2 FROM %3 WHERE %4 = :pID AND %5 = :pBill"_s.arg(
        BillingDetails::bdServiceType, BillingDetails::bdAmount, BillingDetails::table, BillingDetails::bdID,
        BillingDetails::bdBill);
    return rowsOf(runReader(text, {{u"pID"_s, P::Long, lineId}, {u"pBill"_s, P::Long, billId}}));
}

// Gives 0, not an error, when no line matches, which includes a computer-use line held back by
// keepComputerUse.
Expected<int> OVdb::deleteBillLine(std::int32_t billId, std::int32_t lineId, bool keepComputerUse)
{
    static const QString text = u"DELETE FROM %1 WHERE %2 = :pID AND %3 = :pBill"_s.arg(
        BillingDetails::table, BillingDetails::bdID, BillingDetails::bdBill);
    // Adds the type test to the text above, so that one must be initialised first. In SQL a Null
    // type is not unequal to 1, so a line without a type is kept as well.
    static const QString keepingComputerUse =
        text + u" AND %1 <> %2"_s.arg(BillingDetails::bdServiceType).arg(ComputerUseType);
    return runWriter(keepComputerUse ? keepingComputerUse : text,
                     {{u"pID"_s, P::Long, lineId}, {u"pBill"_s, P::Long, billId}});
}

Expected<std::int32_t> OVdb::addLoyaltyPaymentBill(const LoyaltyPaymentRow& row)
{
    // Writes a closed loyalty bill: the fixed values are -1 for bIsBill and bIsLoyaltyBill and 0
    // for bOpen. With billsAmount, 5 in money for 50 points puts 5 in both money amounts and in
    // bPayment, and 50 in both points amounts and in bLPPayment, so the bill balances. Without it
    // only the two payment columns are filled.
    static const TextPair texts = bothVariants([](bool billsAmount) {
        // The call to arg binds before the plus, so each half fills its own markers and the second
        // starts again at %1. The markers %4%5 stand together because the amount list brings its
        // own comma. A column added to one half needs its value at the same place in VALUES.
        return u"INSERT INTO %1 (%2, %3, %4%5, %6, %7, %8, %9, "_s.arg(
                   Billing::table, Billing::bCustomer, Billing::bIsBill, paymentBillAmountColumns(billsAmount),
                   Billing::bPayment, Billing::bLPPayment, Billing::bShift, Billing::bTime, Billing::bCustomerGroup)
            + u"%1, %2, %3, %4) VALUES (:pCustomer, -1, %5:pMoney, :pPointsPaid, :pShift, :pTime, :pGroup, -1, 0,"
              " :pSID, :pSite)"_s.arg(Billing::bIsLoyaltyBill, Billing::bOpen, Billing::bSynchID, Billing::bSite,
                                      paymentAmountValues(billsAmount));
    });
    // The bill gets the id as idAsStored gives it, as the updates of the customer's row do, so
    // that bill and account carry the same spelling.
    const QString customer = idAsStored(PeopleTable::Customers, row.customer);
    // One parameter list serves both texts, though the one without the amount has no :pPoints. The
    // points are bound twice because the amount columns take them as Currency and bLPPayment as
    // Double. The key returned is what the bill's lines need, so the bill is inserted before them.
    return runInsert(texts[row.billsAmount], {{u"pCustomer"_s, P::Text, customer},
                                              {u"pMoney"_s, P::Currency, row.money},
                                              {u"pPoints"_s, P::Currency, row.points},
                                              {u"pPointsPaid"_s, P::Double, row.points},
                                              {u"pShift"_s, P::Long, row.shift},
                                              {u"pTime"_s, P::Date, row.time},
                                              {u"pGroup"_s, P::Text, row.customerGroup},
                                              {u"pSID"_s, P::Long, row.synchId},
                                              {u"pSite"_s, P::Text, row.site}});
}

Expected<std::int32_t> OVdb::addLoyaltyPaymentLine(const LoyaltyPaymentLineRow& row)
{
    // The amount list closes the first half and brings its own comma, so the second half can begin
    // with a column name either way. A line has no payment columns, so without billsAmount it
    // holds no money or points at all.
    static const TextPair texts = bothVariants([](bool billsAmount) {
        return u"INSERT INTO %1 (%2, %3, %4, %5, %6, %7"_s.arg(
                   BillingDetails::table, BillingDetails::bdSite, BillingDetails::bdBill, BillingDetails::bdServiceType,
                   BillingDetails::bdServiceID, BillingDetails::bdServiceDescription,
                   paymentLineAmountColumns(billsAmount))
            + u"%1, %2, %3, %4) VALUES (:pSite, :pBill, :pType, :pService, :pDescription, %5:pUnit, :pTax, :pTime,"
              " :pQuantity)"_s.arg(BillingDetails::bdServiceUnit, BillingDetails::bdServiceTax,
                                   BillingDetails::bdServiceStartupTime, BillingDetails::bdServiceQuantity,
                                   paymentAmountValues(billsAmount));
    });
    // row.bill must be the key of a bill already inserted; LastCustomerLogon, for one, joins lines
    // to bills through it.
    return runInsert(texts[row.billsAmount], {{u"pSite"_s, P::Text, row.site},
                                              {u"pBill"_s, P::Long, row.bill},
                                              {u"pType"_s, P::Integer, row.serviceType},
                                              {u"pService"_s, P::Text, row.serviceId},
                                              {u"pDescription"_s, P::Text, row.description},
                                              {u"pMoney"_s, P::Currency, row.money},
                                              {u"pPoints"_s, P::Currency, row.points},
                                              {u"pUnit"_s, P::Text, row.unit},
                                              {u"pTax"_s, P::Double, row.tax},
                                              {u"pTime"_s, P::Date, row.time},
                                              {u"pQuantity"_s, P::Double, row.quantity}});
}

Expected<int> OVdb::activateLoyaltyPoints(const QString& customer, AutomationDate day)
{
    // COALESCE counts a Null flag as not activated; a plain comparison with 0 would skip such a
    // customer. An account already active is not matched, so its first date stays and the result
    // is 0, as it is for an unknown id.
    static const QString text = u"UPDATE %1 SET %2 = -1, %3 = :pDate WHERE %4 = :pID AND COALESCE(%2, 0) = 0"_s.arg(
        Customers::table, Customers::cPointsActivated, Customers::cPointsActivationDate, Customers::cID);
    return runWriter(text, {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, customer)},
                            {u"pDate"_s, P::Date, day}});
}

// An id already taken adds nothing and gives an error. The check before the insert returns the
// same constraint code as a key clash, so a caller can handle both refusals in one way.
Expected<int> OVdb::addTicketCustomer(const TicketCustomerRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        // A loyalty ticket puts its credit in cLoyaltyCredit and sets cLoyaltyAccount to -1;
        // another ticket fills cCredit alone. The two columns here must go with the two values
        // given for %9 below, or the counts of columns and values differ and the insert fails.
        const QString credit = loyalty ? u"%1, %2"_s.arg(Customers::cLoyaltyCredit, Customers::cLoyaltyAccount)
                                       : QString(Customers::cCredit);
        // Unlike the amount lists, credit has no comma of its own, so the text supplies one after
        // %7. :pPoints is used twice: the startup points are also entered as awarded points, so a
        // ticket with 20 startup points begins with 20 awarded.
        return u"INSERT INTO %1 (%2, %3, %4, %5, %6, %7, "_s.arg(Customers::table, Customers::cID,
                                                                 Customers::cPassword, Customers::CGroup,
                                                                 Customers::cEnabled, Customers::cCanChangePassword,
                                                                 credit)
            + u"%1, %2, %3, %4, %5, %6, %7, %8) VALUES (:pID, :pPassword, :pGroup, :pEnabled, :pChange, %9, :pType,"
              " :pDays, :pMember, :pPointsDays, :pPoints, :pPoints, :pSynchID, :pSite)"_s.arg(
                  Customers::cType, Customers::cExpirationDays, Customers::cLoyaltyMember, Customers::cPointsExpDays,
                  Customers::CStartupPoints, Customers::cAwardedPoints, Customers::cSynchID, Customers::cSite,
                  loyalty ? u":pCredit, -1"_s : u":pCredit"_s);
    });
    // The key refuses an id that differs from a customer's in the case of ASCII
    // letters only; one that differs in the case of another letter is refused here.
    if (!StoredName::sameInStore(idAsStored(PeopleTable::Customers, row.id), row.id))
        return Unexpected(Failure{SQLITE_CONSTRAINT_PRIMARYKEY, u"Orvane.Command"_s,
                                  u"UNIQUE constraint failed: Customers.cID"_s});
    // The id is bound as the caller gave it, since the check above has found no customer whose id
    // differs only in case.
    return runWriter(texts[row.loyalty], {{u"pID"_s, P::Text, row.id},
                                          {u"pPassword"_s, P::Text, row.password},
                                          {u"pGroup"_s, P::Text, row.group},
                                          {u"pEnabled"_s, P::Boolean, row.enabled},
                                          {u"pChange"_s, P::Integer, row.canChangePassword},
                                          {u"pCredit"_s, P::Currency, row.credit},
                                          {u"pType"_s, P::Integer, row.type},
                                          {u"pDays"_s, P::Long, row.expirationDays},
                                          {u"pMember"_s, P::Boolean, row.loyaltyMember},
                                          {u"pPointsDays"_s, P::Long, row.pointsExpDays},
                                          {u"pPoints"_s, P::Double, row.startupPoints},
                                          {u"pSynchID"_s, P::Long, row.synchId},
                                          {u"pSite"_s, P::Text, row.site}});
}

Expected<int> OVdb::addPrinter(const QString& name)
{
    // Only the name is given; the other columns take the table's defaults. A name the table
    // refuses comes back as the error, and a success gives 1.
    static const QString text = u"INSERT INTO %1 (%2) VALUES (:pName)"_s.arg(Printers::table, Printers::pName);
    return runWriter(text, {{u"pName"_s, P::Text, name}});
}

} // namespace ov
