// The statements through which the server's own bills, their settlement and
// the customers' account totals change: each gives the rows it changed (or
// the new row's key) or the error that stopped it. Not late bound.

#include "server/datastore/OVdb.h"
#include "common/automation/Conversions.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/TableColumns.h"

#include <array>

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

using P = ParameterType;

// A text for the money bill and one for the bill paid in points, built once.
using TextPair = std::array<QString, 2>;
// Calls build with false and then true, so slot 0 holds the money text and slot 1 the points text.
// Callers pick with texts[row.loyalty], where false converts to 0 and true to 1; swapping the
// order would write amounts into the wrong set of columns.
template <class Build>
TextPair bothVariants(Build build)
{
    return {build(false), build(true)};
}

// The parameters of a running bill that change minute by minute.
std::vector<Parameter> runningBillMinuteParameters(const RunningBillRow& row)
{
    // The names have to match the placeholders of each statement that uses this list. pPayment is
    // the one value whose type depends on the bill: a Double count of points for a loyalty bill,
    // Currency otherwise.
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
    // Builds on the minute's list, so a figure added there reaches the insert and the full rewrite
    // too, and both of their texts then need a placeholder for it.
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
    // The minutes go into the quantity column, which other kinds of line share and fill with a
    // double, hence the cast.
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
    // Adds what is fixed when the line begins (its bill, description, start, unit and site) to the
    // changing figures. The insert and the full rewrite use this longer list, while the minute's
    // save takes the short one.
    std::vector<Parameter> parameters = computerUseMinuteParameters(row);
    parameters.insert(parameters.end(), {{u"pBill"_s, P::Long, row.bill},
                                         {u"pDescription"_s, P::Text, row.description},
                                         {u"pStart"_s, P::Date, row.start},
                                         {u"pUnit"_s, P::Text, row.unit},
                                         {u"pSite"_s, P::Text, row.site}});
    return parameters;
}

// Takes the list by value and hands it back with one more entry, so a call can sit inside the
// runWriter argument. The updates use it for the id in their WHERE clause, which the shared lists
// leave out.
std::vector<Parameter> withKey(std::vector<Parameter> parameters, Parameter key)
{
    parameters.push_back(std::move(key));
    return parameters;
}

// "bAmount = :pAmount, bUnroundedAmount = :pUnrounded, bPayment = :pPayment"
// or the same with the points-paid columns.
QString billAmountAssignments(bool loyalty)
{
    // The three names come from one amountColumns call, so amount, unrounded amount and payment
    // cannot come from different variants. The result holds no percent marks and can itself be an
    // argument of a larger template.
    const Billing::AmountColumns c = Billing::amountColumns(loyalty);
    return u"%1 = :pAmount, %2 = :pUnrounded, %3 = :pPayment"_s.arg(c.amount, c.unroundedAmount, c.payment);
}

// The counterpart for bill lines. It has two assignments rather than three, as the line statements
// here write no payment.
QString lineAmountAssignments(bool loyalty)
{
    const BillingDetails::AmountColumns c = BillingDetails::amountColumns(loyalty);
    return u"%1 = :pAmount, %2 = :pUnrounded"_s.arg(c.amount, c.unroundedAmount);
}

} // namespace

// Reads the Billing table itself by key, with no condition on the open or bill flags, so running
// rows and closed bills are found alike. Bill() reads the stored query Bills instead.
Expected<RecordsetPtr> OVdb::billRow(std::int32_t id)
{
    static const QString text = u"SELECT * FROM %1 WHERE %2 = :pID"_s.arg(Billing::table, Billing::bID);
    return rowsOf(runReader(text, {{u"pID"_s, P::Long, id}}));
}

// Takes rows that are both a bill and open. The flags are written as -1 for true, and the test
// against 0 accepts any other non-zero value as well; a Null flag fails it. Running rows have
// bIsBill 0 and stay out.
Expected<RecordsetPtr> OVdb::openBillRows()
{
    static const QString text = u"SELECT * FROM %1 WHERE %2 <> 0 AND %3 <> 0 ORDER BY %4"_s.arg(
        Billing::table, Billing::bIsBill, Billing::bOpen, Billing::bID);
    return rowsOf(runReader(text));
}

// Fetches just the bill flag, customer and start time. The last two are also what
// saveMinuteOfOwnRunningBill compares to tell whether a row is still the same bill.
Expected<RecordsetPtr> OVdb::billFlag(std::int32_t id)
{
    static const QString text = u"SELECT %1, %2, %3 FROM %4 WHERE %5 = :pID"_s.arg(
        Billing::bIsBill, Billing::bCustomer, Billing::bTime, Billing::table, Billing::bID);
    return rowsOf(runReader(text, {{u"pID"_s, P::Long, id}}));
}

// Service type 1 is what addComputerUseLine writes. Should a bill have several such lines, the
// order and the limit pick the one with the lowest bdID, so repeated calls settle on the same
// line.
Expected<RecordsetPtr> OVdb::computerUseLineOf(std::int32_t billId)
{
    static const QString text = u"SELECT * FROM %1 WHERE %2 = :pBill AND %3 = 1 ORDER BY %4 LIMIT 1"_s.arg(
        BillingDetails::table, BillingDetails::bdBill, BillingDetails::bdServiceType, BillingDetails::bdID);
    return rowsOf(runReader(text, {{u"pBill"_s, P::Long, billId}}));
}

// Inserts a row that is open (bOpen -1) but not yet a bill (bIsBill 0), the state in which
// saveMinuteOfOwnRunningBill will update it and storeRunningBill will turn it into a bill. The
// result is the new row's key.
Expected<std::int32_t> OVdb::addRunningBill(const RunningBillRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        // Just the three amount columns differ between the variants. The set that is not named
        // gets its column defaults, so a points bill puts nothing in the money columns and the
        // reverse.
        const Billing::AmountColumns c = Billing::amountColumns(loyalty);
        return u"INSERT INTO Billing (%1, %2, %3, bCustomer, bTime, bWsName, bShift, bOpen, bIsBill, bTimeLeft,"
               " bCredit, bCustomerGroup, bSite, bLoyaltyPoints, bIsLoyaltyBill, bEmployee) VALUES (:pAmount,"
               " :pUnrounded, :pPayment, :pCustomer, :pTime, :pWsName, :pShift, -1, 0, :pTimeLeft, :pCredit, :pGroup,"
               " :pSite, :pPoints, :pLoyalty, :pEmployee)"_s.arg(c.amount, c.unroundedAmount, c.payment);
    });
    return runInsert(texts[row.loyalty], runningBillParameters(row));
}

// Gives the highest bill id ever handed out as far as the store knows, not merely the highest
// still present. If the sequence stands at 120 and the last rows were deleted down to 115, the
// answer is 120; with no sequence entry and rows up to 40 it is 40, and with neither it is 0.
Expected<std::int32_t> OVdb::highestBillId()
{
    // MAX with two arguments is SQLite's scalar function, which gives Null as soon as one argument
    // is Null. Each COALESCE is therefore needed: without them an absent sequence entry would hide
    // the ids of existing rows.
    const Expected<RecordsetPtr> rs = rowsOf(runReader(
        u"SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'Billing'), 0),"
        " COALESCE((SELECT MAX(bID) FROM Billing), 0)) AS highest"_s,
        {}, {{u"highest"_s, ColumnKind::Long}}));
    // A failed read is passed on as an error and not as 0, which would look like an empty table.
    if (!rs)
        return Unexpected(rs.error());
    return toLong((*rs)->value(0)).value_or(0);
}

// The engine's own table of AUTOINCREMENT sequences takes ordinary writes.
Expected<void> OVdb::keepBillIdsPast(std::int32_t id)
{
    // After this call automatic ids for Billing start above id. The same parameter serves both
    // statements below.
    const Parameter past{u"pID"_s, P::Long, id};
    // The seq < :pID condition lets the sequence move upward only. With seq 50 and id 80 it
    // becomes 80 and the next automatic id is 81; with seq 90 nothing changes, so ids already used
    // are not given out again.
    const Expected<int> raised =
        runWriter(u"UPDATE sqlite_sequence SET seq = :pID WHERE name = 'Billing' AND seq < :pID"_s, {past});
    if (!raised)
        return Unexpected(raised.error());
    // SQLite creates the sequence entry at the first insert into the table, so on a fresh Billing
    // the update above finds no row. This adds the entry, and NOT EXISTS keeps a second one from
    // appearing, since the sequence table has no unique key on name.
    const Expected<int> added = runWriter(u"INSERT INTO sqlite_sequence (name, seq) SELECT 'Billing', :pID WHERE NOT "
                                          "EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'Billing')"_s,
                                          {past});
    if (!added)
        return Unexpected(added.error());
    return {};
}

// Writes the whole row, including start time, shift, group, site and employee, which
// saveRunningBill leaves alone. It also sets the row back to open and not a bill, whatever it was
// before. A result of 0 means no row has this id.
Expected<int> OVdb::rewriteRunningBill(std::int32_t id, const RunningBillRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        // The assignments from billAmountAssignments fill %2 as one piece, so the numbering goes
        // on with the customer at %3. A column added in the middle shifts every later number
        // together with the argument list.
        return u"UPDATE %1 SET %2, %3 = :pCustomer, %4 = :pTime, %5 = :pWsName, %6 = :pShift, %7 = -1, %8 = 0,"
               " %9 = :pTimeLeft, %10 = :pCredit, %11 = :pGroup, %12 = :pSite, %13 = :pPoints, %14 = :pLoyalty,"
               " %15 = :pEmployee WHERE %16 = :pID"_s
            .arg(Billing::table, billAmountAssignments(loyalty), Billing::bCustomer, Billing::bTime, Billing::bWsName,
                 Billing::bShift, Billing::bOpen, Billing::bIsBill, Billing::bTimeLeft, Billing::bCredit,
                 Billing::bCustomerGroup, Billing::bSite, Billing::bLoyaltyPoints, Billing::bIsLoyaltyBill,
                 Billing::bEmployee, Billing::bID);
    });
    return runWriter(texts[row.loyalty], withKey(runningBillParameters(row), {u"pID"_s, P::Long, id}));
}

// Saves in two statements and answers with the row count of the first, so 0 means the id is not
// there. Start time, shift, group, site, loyalty flag and employee are not written;
// rewriteRunningBill is the one that changes them.
Expected<int> OVdb::saveRunningBill(std::int32_t id, const RunningBillRow& row)
{
    // The minute's figures, then the indexed columns (customer, open and bill
    // flags) only where the row differs: rewriting an index entry for an
    // unchanged value costs more than the rest of the row.
    static const TextPair figures = bothVariants([](bool loyalty) {
        return u"UPDATE %1 SET %2, %3 = :pWsName, %4 = :pTimeLeft, %5 = :pCredit, %6 = :pPoints WHERE %7 = :pID"_s
            .arg(Billing::table, billAmountAssignments(loyalty), Billing::bWsName, Billing::bTimeLeft,
                 Billing::bCredit, Billing::bLoyaltyPoints, Billing::bID);
    });
    // IS NOT treats Null as an ordinary value, so a Null customer or flag also counts as different
    // and gets filled. COLLATE BINARY makes the comparison exact: a stored 'anna' is replaced when
    // the row says 'Anna', even if the column's own collation would call them equal.
    static const QString indexed =
        u"UPDATE %1 SET %2 = :pCustomer, %3 = -1, %4 = 0 WHERE %5 = :pID AND (%2 COLLATE BINARY IS NOT :pCustomer"
        " OR %3 IS NOT -1 OR %4 IS NOT 0)"_s.arg(Billing::table, Billing::bCustomer, Billing::bOpen, Billing::bIsBill,
                                                Billing::bID);
    const Parameter key{u"pID"_s, P::Long, id};
    std::vector<Parameter> minute = runningBillMinuteParameters(row);
    // The figures statement has no :pCustomer placeholder; the customer goes to the second
    // statement instead.
    std::erase_if(minute, [](const Parameter& p) { return p.name == u"pCustomer"_s; });
    // The key is copied here and not moved, because the second statement needs it too.
    const Expected<int> changed = runWriter(figures[row.loyalty], withKey(std::move(minute), key));
    if (!changed)
        return changed;
    // In an ordinary minute this changes 0 rows, which is why its count is not the result and only
    // its error matters. The figures have already been written if it fails.
    const Expected<int> marked = runWriter(indexed, {{u"pCustomer"_s, P::Text, row.customer}, key});
    if (!marked)
        return Unexpected(marked.error());
    return changed;
}

// Saves the minute in a single statement, and only while the row is still this running bill: same
// id, same customer to the letter, same start time, open and not yet a bill. If bill 12 has
// meanwhile been closed or stored, the count is 0 and nothing is overwritten, which the caller can
// tell from a success of 1.
Expected<int> OVdb::saveMinuteOfOwnRunningBill(std::int32_t id, const RunningBillRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        return u"UPDATE %1 SET %2, %3 = :pWsName, %4 = :pTimeLeft, %5 = :pCredit, %6 = :pPoints WHERE %7 = :pID"
               " AND %8 COLLATE BINARY = :pCustomer AND %9 = :pTime AND %10 = -1 AND %11 = 0"_s
            .arg(Billing::table, billAmountAssignments(loyalty), Billing::bWsName, Billing::bTimeLeft,
                 Billing::bCredit, Billing::bLoyaltyPoints, Billing::bID, Billing::bCustomer, Billing::bTime,
                 Billing::bOpen, Billing::bIsBill);
    });
    // Unlike in saveRunningBill, pCustomer stays in the list, because the WHERE clause compares
    // it.
    std::vector<Parameter> minute = runningBillMinuteParameters(row);
    // The start time is here to be compared, not written, so it must equal the stored value
    // exactly.
    minute.push_back({u"pTime"_s, P::Date, row.time});
    return runWriter(texts[row.loyalty], withKey(std::move(minute), {u"pID"_s, P::Long, id}));
}

// Adds the line with service type 1, the mark by which computerUseLineOf and BillingDetailsBill
// find it again. Nothing here checks for an earlier line of that type, so a second call gives the
// bill a second one.
Expected<std::int32_t> OVdb::addComputerUseLine(const ComputerUseRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        const BillingDetails::AmountColumns c = BillingDetails::amountColumns(loyalty);
        return u"INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceID, bdServiceDescription,"
               " bdServiceStartupTime, bdServiceQuantity, bdServiceUnit, bdServiceRate, %1, %2, bdWsName, bdSite,"
               " bdLoyaltyPoints) VALUES (:pBill, 1, 'Computer Use', :pDescription, :pStart, :pMinutes, :pUnit,"
               " :pRate, :pAmount, :pUnrounded, :pWsName, :pSite, :pPoints)"_s.arg(c.amount, c.unroundedAmount);
    });
    return runInsert(texts[row.loyalty], computerUseParameters(row));
}

// Finds the line by its own id alone and sets every column the insert sets, the bill included, so
// a row with another bill number moves the line to that bill.
Expected<int> OVdb::rewriteComputerUseLine(std::int32_t lineId, const ComputerUseRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        return u"UPDATE %1 SET %2 = :pBill, %3 = 1, %4 = 'Computer Use', %5 = :pDescription, %6 = :pStart,"
               " %7 = :pMinutes, %8 = :pUnit, %9 = :pRate, %10, %11 = :pWsName, %12 = :pSite, %13 = :pPoints"
               " WHERE %14 = :pLine"_s
            .arg(BillingDetails::table, BillingDetails::bdBill, BillingDetails::bdServiceType,
                 BillingDetails::bdServiceID, BillingDetails::bdServiceDescription,
                 BillingDetails::bdServiceStartupTime, BillingDetails::bdServiceQuantity,
                 BillingDetails::bdServiceUnit, BillingDetails::bdServiceRate, lineAmountAssignments(loyalty),
                 BillingDetails::bdWsName, BillingDetails::bdSite, BillingDetails::bdLoyaltyPoints,
                 BillingDetails::bdID);
    });
    return runWriter(texts[row.loyalty], withKey(computerUseParameters(row), {u"pLine"_s, P::Long, lineId}));
}

// Touches only quantity, rate, amounts, workstation name and points. The bill, start, description,
// unit and site in row are ignored; a change to those needs rewriteComputerUseLine.
Expected<int> OVdb::saveComputerUseLine(std::int32_t lineId, const ComputerUseRow& row)
{
    static const TextPair texts = bothVariants([](bool loyalty) {
        return u"UPDATE %1 SET %2 = :pMinutes, %3 = :pRate, %4, %5 = :pWsName, %6 = :pPoints WHERE %7 = :pLine"_s
            .arg(BillingDetails::table, BillingDetails::bdServiceQuantity, BillingDetails::bdServiceRate,
                 lineAmountAssignments(loyalty), BillingDetails::bdWsName, BillingDetails::bdLoyaltyPoints,
                 BillingDetails::bdID);
    });
    return runWriter(texts[row.loyalty], withKey(computerUseMinuteParameters(row), {u"pLine"_s, P::Long, lineId}));
}

// Clears the open flag and stamps the synchronization number in one statement, so neither is
// stored without the other. The earlier state is not tested: closing a closed bill again still
// counts 1 and replaces its number.
Expected<int> OVdb::closeStoredBill(std::int32_t id, std::int32_t synchId)
{
    static const QString text = u"UPDATE %1 SET %2 = 0, %3 = :pSID WHERE %4 = :pID"_s
        .arg(Billing::table, Billing::bOpen, Billing::bSynchID, Billing::bID);
    return runWriter(text,
                     {{u"pID"_s, P::Long, id}, {u"pSID"_s, P::Long, synchId}});
}

// Records a payment as a Billing row of its own that is a bill and already closed, with no amount
// billed. An id of 0 lets the store choose the key; any other id is used as it is, and one already
// taken ends in an error.
Expected<std::int32_t> OVdb::addPaymentRow(const PaymentRow& row)
{
    static const QString columns = u"bCustomer, bIsBill, bPayment, bShift, bTime, bCustomerGroup, bOpen, bSynchID,"
                                   " bSite, bEmployee"_s;
    static const QString values = u":pCustomer, -1, :pAmount, :pShift, :pTime, :pGroup, 0, :pSID, :pSite, :pEmployee"_s;
    static const QString withoutId = u"INSERT INTO Billing (%1) VALUES (%2)"_s.arg(columns, values);
    static const QString withId = u"INSERT INTO Billing (bID, %1) VALUES (:pID, %2)"_s.arg(columns, values);
    // The customer id goes through idAsStored here, whereas the running bill statements bind
    // row.customer as it comes. pID has to remain the last entry, because the insert without an id
    // drops it by position.
    const Parameter parameters[] = {{u"pCustomer"_s, P::Text, idAsStored(PeopleTable::Customers, row.customer)},
                                    {u"pAmount"_s, P::Currency, row.amount},
                                    {u"pShift"_s, P::Long, row.shift},
                                    {u"pTime"_s, P::Date, row.time},
                                    {u"pGroup"_s, P::Text, row.customerGroup},
                                    {u"pSID"_s, P::Long, row.synchId},
                                    {u"pSite"_s, P::Text, row.site},
                                    {u"pEmployee"_s, P::Text, row.employee},
                                    {u"pID"_s, P::Long, row.id}};
    // Nine parameters are listed and this branch passes the first eight, as its text has no :pID.
    if (row.id == 0)
        return runInsert(withoutId, std::span<const Parameter>(parameters, std::size(parameters) - 1));
    return runInsert(withId, parameters);
}

// Turns a running row into a bill, once. With bIsBill = 0 in the condition, a first call with
// number 7 changes 1 row, and a later one with 8 changes 0 and leaves the 7. The open flag keeps
// its value.
Expected<int> OVdb::storeRunningBill(std::int32_t id, std::int32_t synchId)
{
    static const QString text = u"UPDATE %1 SET %2 = -1, %3 = :pSID WHERE %4 = :pID AND %2 = 0"_s
        .arg(Billing::table, Billing::bIsBill, Billing::bSynchID, Billing::bID);
    return runWriter(text,
                     {{u"pID"_s, P::Long, id}, {u"pSID"_s, P::Long, synchId}});
}

// Sums over an empty (Null) total stay Null, as the store keeps them.
Expected<int> OVdb::addToCustomerTotals(const QString& customer, double billed, double paid, double points,
                                           double pointsPaid)
{
    // The sums are worked out inside the statement, so there is no reading beforehand and no total
    // to go stale: 40 stored and 5.5 billed gives 45.5. Negative values lower a total. All four
    // columns change together or not at all.
    return runWriter(u"UPDATE Customers SET cUsedPoints = cUsedPoints + :pPointsPaid,"
                     " cTotalAmount = cTotalAmount + :pBilled, cTotalPayment = cTotalPayment + :pPaid,"
                     " cAwardedPoints = cAwardedPoints + :pPoints WHERE cID = :pID"_s,
                     {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, customer)},
                      {u"pPointsPaid"_s, P::Double, pointsPaid},
                      {u"pBilled"_s, P::Currency, billed},
                      {u"pPaid"_s, P::Currency, paid},
                      {u"pPoints"_s, P::Double, points}});
}

// Logs the same four figures that addToCustomerTotals adds, but as a separate row with its
// synchronization number and site. It does not change the Customers row, so the two calls have to
// be given matching values.
Expected<std::int32_t> OVdb::addAccountMovement(const AccountMovement& m)
{
    return runInsert(u"INSERT INTO CustomerAccountUpdates (cauCustomer, cauSynchID, cauLPAmountPaid, cauAmountBilled,"
                     " cauAmountPaid, cauSite, cauPointsAwarded) VALUES (:pCustomer, :pSID, :pPointsPaid, :pBilled,"
                     " :pPaid, :pSite, :pPoints)"_s,
                     {{u"pCustomer"_s, P::Text, idAsStored(PeopleTable::Customers, m.customer)},
                      {u"pSID"_s, P::Long, m.synchId},
                      {u"pPointsPaid"_s, P::Double, m.pointsPaid},
                      {u"pBilled"_s, P::Currency, m.billed},
                      {u"pPaid"_s, P::Currency, m.paid},
                      {u"pSite"_s, P::Text, m.site},
                      {u"pPoints"_s, P::Double, m.pointsAwarded}});
}

// Clears time, amount and payment but leaves used and awarded points standing. It also turns a
// Null total into 0, after which addToCustomerTotals can add to it again.
Expected<int> OVdb::resetCustomerTotals(const QString& customer)
{
    return runWriter(u"UPDATE Customers SET cTotalTime = 0, cTotalAmount = 0, cTotalPayment = 0 WHERE cID = :pID"_s,
                     {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, customer)}});
}

// Changes this one column. A count of 0 means no customer matched the id, which is not reported as
// an error.
Expected<int> OVdb::setCustomerPassword(const QString& customer, const QString& password)
{
    return runWriter(u"UPDATE Customers SET cPassword = :pPassword WHERE cID = :pID"_s,
                     {{u"pID"_s, P::Text, idAsStored(PeopleTable::Customers, customer)},
                      {u"pPassword"_s, P::Text, password}});
}

// The domain and levels are stored as passed and not derived from url here. The result is the
// number of rows added, not the new key.
Expected<int> OVdb::addUrlStat(std::int32_t bill, const QString& customer, const QString& url,
                                  const QString& domain, const QString& level1, const QString& level2)
{
    return runWriter(u"INSERT INTO UrlStats (usBillID, usCustomerID, usUrl, usUrlDomain, usUrlLevel1, usUrlLevel2)"
                     " VALUES (:pBill, :pCustomer, :pUrl, :pDomain, :pLevel1, :pLevel2)"_s,
                     {{u"pBill"_s, P::Long, bill},
                      {u"pCustomer"_s, P::Text, customer},
                      {u"pUrl"_s, P::Text, url},
                      {u"pDomain"_s, P::Text, domain},
                      {u"pLevel1"_s, P::Text, level1},
                      {u"pLevel2"_s, P::Text, level2}});
}

Expected<std::int32_t> OVdb::addSuiteRecord(const SuiteRecord& r)
{
    // Keeps a value that was not given (Null) apart from an empty text, which is stored as such.
    // Both branches must be a Variant for the conditional to have one type.
    auto text = [](const std::optional<QString>& value) { return value ? Variant(*value) : Variant::null(); };
    // Payment 0 and service type 2 are fixed in the text; the rest comes from the record. Only
    // group, suite, description and unit may be Null through the helper above.
    return runInsert(u"INSERT INTO QLTBilling (qltOVBill, qltAmount, qltCustomer, qltTime, qltWsName, qltPayment,"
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

// Changes an existing key only. A result of 0 says the key is not there yet, and
// addSynchronizationID is then the call that creates it.
Expected<int> OVdb::updateSynchronizationID(const QString& key, std::int32_t value)
{
    return runWriter(u"UPDATE RecordsSynchronizationID SET rsValue = :pValue WHERE rsID = :pKey"_s,
                     {{u"pKey"_s, P::Text, key}, {u"pValue"_s, P::Long, value}});
}

// A plain insert that does not replace an existing value, so it belongs after an update that found
// no row.
Expected<int> OVdb::addSynchronizationID(const QString& key, std::int32_t value)
{
    return runWriter(u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES (:pKey, :pValue)"_s,
                     {{u"pKey"_s, P::Text, key}, {u"pValue"_s, P::Long, value}});
}

// Marks all lines of the bill, whatever their service type, with one number and site. The Billing
// row gets its own number from closeStoredBill or storeRunningBill. A bill without lines gives 0,
// not an error.
Expected<int> OVdb::stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site)
{
    return runWriter(u"UPDATE BillingDetails SET bdSynchID = :pSID, bdSite = :pSite WHERE bdBill = :pBill"_s,
                     {{u"pBill"_s, P::Long, billId}, {u"pSID"_s, P::Long, synchId}, {u"pSite"_s, P::Text, site}});
}

} // namespace ov
