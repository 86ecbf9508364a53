// Statements over customer accounts, their movements reported to the central
// server, their history in the bills, and the ticket series.

#include "server/datastore/OVdb.h"
#include "common/automation/MemberTable.h"

#include "common/automation/Conversions.h"
#include "server/datastore/ReaderRows.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

using P = ParameterType;

// Bound to the LIMIT of CustomerLastBill, so that its sort hands back the top row alone.
constexpr std::int32_t FirstRowOnly = 1;

} // namespace

RecordsetPtr OVdb::customers()
{
    // No order is asked for, so a caller must not count on one; SQLite promises none without ORDER
    // BY.
    return runReader(u"SELECT * FROM Customers"_s);
}

RecordsetPtr OVdb::customer(const QString& pID)
{
    return readPerson(PeopleTable::Customers, u"SELECT * FROM Customers WHERE cID = :pID"_s, pID);
}

// Not in the late-bound table below, so it is for C++ callers, who can take an Expected.
Expected<QStringList> OVdb::customerIds()
{
    // A failure that rowsOf reports goes back to the caller as an error, so it cannot pass for a
    // store without customers.
    const Expected<RecordsetPtr> rs = rowsOf(runReader(u"SELECT cID FROM Customers"_s));
    if (!rs)
        return Unexpected(rs.error());
    QStringList ids;
    // The query selects cID alone, so column 0 is the id. An empty set skips the loop and gives an
    // empty list, which is a success.
    for (; !(*rs)->eof(); (*rs)->moveNext())
        ids << textOf((*rs)->value(0));
    return ids;
}

// Money only: the points columns of loyalty bills are not counted.
RecordsetPtr OVdb::CustomerBalance(const QString& pCustomer)
{
    // GROUP BY makes a customer without bills give no row at all, where a bare SUM would give one
    // row of Nulls; callers must check for the end before reading. Bills of 10 and 5 with one
    // payment of 10 give TotalAmount 15 and TotalPayment 10. SQLite has no declared type for a
    // computed column, so the kinds are named here.
    return runReader(u"SELECT bCustomer, SUM(bAmount) AS TotalAmount, SUM(bPayment) AS TotalPayment"
                     " FROM Billing WHERE bCustomer = :pCustomer GROUP BY bCustomer"_s,
                     {{u"pCustomer"_s, P::Text, pCustomer}},
                     {{u"TotalAmount"_s, ColumnKind::Currency}, {u"TotalPayment"_s, ColumnKind::Currency}});
}

// The pages' form for the activations and the totals: a writer reports nothing.
void OVdb::ActivateAccount(const QString& pID, AutomationDate pActivationDate)
{
    (void)runWriter(u"UPDATE Customers SET cActivated = -1, cActivationDate = :pActivationDate WHERE cID = :pID"_s,
                    {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, pID)},
                     {u"pActivationDate"_s, P::Date, pActivationDate}});
}

// Sets the date on each call, even when the program is already active. activateLoyaltyPoints is
// the form that keeps the first date.
void OVdb::ActivateLoyaltyProgram(const QString& pID, AutomationDate pActivationDate)
{
    (void)runWriter(u"UPDATE Customers SET cPointsActivated = -1, cPointsActivationDate = :pActivationDate"
                    " WHERE cID = :pID"_s,
                    {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, pID)},
                     {u"pActivationDate"_s, P::Date, pActivationDate}});
}

// Adds inside the database, so that two callers' additions both count.
void OVdb::UpdateCustomerTotals(const QString& pID, Currency pTotalAmount, Currency pTotalPayment)
{
    (void)runWriter(u"UPDATE Customers SET cTotalAmount = cTotalAmount + :pTotalAmount,"
                    " cTotalPayment = cTotalPayment + :pTotalPayment WHERE cID = :pID"_s,
                    {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, pID)},
                     {u"pTotalAmount"_s, P::Currency, pTotalAmount},
                     {u"pTotalPayment"_s, P::Currency, pTotalPayment}});
}

RecordsetPtr OVdb::CustomerAccountUpdates()
{
    // Ascending cauID lets the caller work through the updates in key order.
    return runReader(u"SELECT * FROM CustomerAccountUpdates ORDER BY cauID"_s);
}

// Always one row; Null when the customer has no bill.
RecordsetPtr OVdb::LastCustomerLogonOld(const QString& cID)
{
    // Takes the start of the newest bill, open or closed and with or without a workstation, while
    // LastCustomerLogon looks for the end of a session.
    return runReader(u"SELECT MAX(bTime) AS LastLogonTime FROM Billing WHERE bCustomer = :customerID"_s,
                     {{u"customerID"_s, P::Text, cID}}, {{u"LastLogonTime"_s, ColumnKind::Date}});
}

// The end of the customer's latest finished workstation session: the bill's
// start plus the minutes of its computer-use line. Always one row.
RecordsetPtr OVdb::LastCustomerLogon(const QString& cID)
{
    // A session begun at 10:00 with quantity 90 gives 11:30. datetime() returns year-first text,
    // so MAX over the text is also the latest moment. A Null start or quantity makes the whole
    // expression Null, which MAX passes over.
    return runReader(u"SELECT MAX(datetime(Billing.bTime, BillingDetails.bdServiceQuantity || ' minutes'))"
                     " AS LastLogonTime FROM Billing JOIN BillingDetails ON BillingDetails.bdBill = Billing.bID"
                     " WHERE Billing.bCustomer = :customerID AND Billing.bWsName <> '' AND Billing.bOpen = 0"
                     " AND BillingDetails.bdServiceType = 1"_s,
                     {{u"customerID"_s, P::Text, cID}}, {{u"LastLogonTime"_s, ColumnKind::Date}});
}

std::int32_t OVdb::MaxCAVI()
{
    const Variant value =
        runSingleValue(u"SELECT MAX(cVI) AS mCAVI FROM Customers"_s, u"mCAVI"_s, {}, {{u"mCAVI"_s, ColumnKind::Long}});
    // MAX gives Null when there are no customers or the column holds only Nulls; whatever toLong
    // cannot turn into a number is returned as 0.
    return toLong(value).value_or(0);
}

RecordsetPtr OVdb::CustomerLastBill(const QString& cID)
{
    // The day comes first in the sort and the time only decides within one day, so a bill of a
    // higher bDayID wins even with an earlier bTime. A customer without such a bill gives no row.
    return runReader(u"SELECT bCustomer, bDayID, bTime FROM Billing WHERE bCustomer = :customerID"
                     " AND bServiceType = 1 ORDER BY bDayID DESC, bTime DESC LIMIT :pTop"_s,
                     {{u"customerID"_s, P::Text, cID}, {u"pTop"_s, P::Long, FirstRowOnly}});
}

RecordsetPtr OVdb::Series(const QString& pID)
{
    return runReader(u"SELECT * FROM PrepaidCards WHERE pcID = :pId"_s, {{u"pID"_s, P::Text, pID}});
}

// The text is the name a late-bound caller uses and must keep its spelling when the C++ method is
// renamed.
void OVdb::addCustomerMembers(MemberTable<OVdb>& table)
{
    table.method(u"customers"_s, &OVdb::customers);
    table.method(u"customer"_s, &OVdb::customer);
    table.method(u"CustomerBalance"_s, &OVdb::CustomerBalance);
    table.method(u"ActivateAccount"_s, &OVdb::ActivateAccount);
    table.method(u"ActivateLoyaltyProgram"_s, &OVdb::ActivateLoyaltyProgram);
    table.method(u"UpdateCustomerTotals"_s, &OVdb::UpdateCustomerTotals);
    table.method(u"CustomerAccountUpdates"_s, &OVdb::CustomerAccountUpdates);
    table.method(u"LastCustomerLogonOld"_s, &OVdb::LastCustomerLogonOld);
    table.method(u"LastCustomerLogon"_s, &OVdb::LastCustomerLogon);
    table.method(u"MaxCAVI"_s, &OVdb::MaxCAVI);
    table.method(u"CustomerLastBill"_s, &OVdb::CustomerLastBill);
    table.method(u"Series"_s, &OVdb::Series);
}

} // namespace ov
