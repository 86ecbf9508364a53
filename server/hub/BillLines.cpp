#include "server/hub/BillLines.h"

#include "common/automation/Conversions.h"
#include "common/automation/VariantArray.h"
#include "server/datastore/ChangedRows.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ov {

using namespace Qt::StringLiterals;

namespace {
const QString LogSource = u"Server"_s;
constexpr std::int16_t ComputerUse = 1;
constexpr std::int16_t BillRefresh = -1;
const Currency UnlimitedCredit = Currency::fromWhole(-1);
const Currency OwnCredit = Currency::fromWhole(-2);

// Credit markers (-1 unlimited, -2 the account's own) are not money; any other
// credit is, one below zero included.
Currency creditMoney(std::optional<Currency> credit)
{
    return credit && *credit != UnlimitedCredit && *credit != OwnCredit ? *credit : Currency();
}
} // namespace

// The bill a line change works on: a stored bill waiting at the desk, or the
// bill of a session running on the named workstation.
struct BillLines::Target {
    std::int32_t id = 0;
    bool stored = false;
    std::optional<Currency> payment, credit, amount;
    std::shared_ptr<OVBill> session;
};

struct BillLines::Service {
    std::int16_t type = 0;
    QString description, unit;
    double tax = 0;
    Currency defaultPrice;
    double points = 0;
};

BillLines::BillLines(OVWorkstations& hub, BillingServices& billing)
    : hub_(hub), context_(hub.context()), billing_(billing)
{
}

std::optional<Currency> BillLines::lineAmount(Currency rate, double quantity)
{
    const long double product = static_cast<long double>(rate.raw()) * quantity;
    if (!std::isfinite(static_cast<double>(product)) || std::fabs(product) >= 9.2e18L)
        return std::nullopt;
    return Currency::fromRaw(static_cast<std::int64_t>(std::nearbyintl(product))); // ties to even
}

std::optional<BillLines::Target> BillLines::target(std::int32_t bID, const QString& wsName, LineOutcome& refusal)
{
    const Expected<RecordsetPtr> rs = billing_.store.gateway()->billRow(bID);
    if (!rs || (*rs)->eof()) {
        refusal = LineRefusal::notStored(rs ? u"Bill %1 does not exist."_s.arg(bID) : rs.error().toString());
        return std::nullopt;
    }
    const RecordsetRow row(*rs);
    Target bill;
    bill.id = bID;
    bill.stored = row.getOr(Billing::bIsBill, false);
    if (bill.stored && !row.getOr(Billing::bOpen, false)) {
        refusal = LineRefusal::notStored(u"Bill %1 is closed."_s.arg(bID));
        return std::nullopt;
    }
    bill.payment = row.get<Currency>(Billing::bPayment);
    bill.credit = row.get<Currency>(Billing::bCredit);
    bill.amount = row.get<Currency>(Billing::bAmount);
    if (bill.stored)
        return bill;
    const auto ws = hub_.Item(wsName);
    bill.session = ws ? ws->runningBill() : nullptr;
    if (!bill.session || bill.session->BillId() != bID) {
        refusal = LineRefusal::notStored(u"Bill %1 is not running on workstation %2."_s.arg(bID).arg(wsName));
        return std::nullopt;
    }
    return bill;
}

std::optional<BillLines::Service> BillLines::service(const QString& id)
{
    const RecordsetPtr rs = billing_.store.gateway()->Service(id);
    if (!hasRow(rs).value_or(false))
        return std::nullopt;
    const RecordsetRow row(rs);
    Service s;
    s.type = row.getOr(Services::sType, std::int16_t{0});
    s.description = row.getOr(Services::sDescription, QString());
    s.unit = row.getOr(Services::sUnit, QString());
    s.tax = row.getOr(Services::sTax, 0.0);
    s.defaultPrice = row.getOr(Services::sDefaultPrice, Currency());
    s.points = row.getOr(Services::sPoints, 0.0);
    return s;
}

// A stored bill is paid from the named customer's account; an empty value
// among those summed leaves no money at all. A running session pays from
// its customer's balance, the session included.
std::optional<Currency> BillLines::moneyAvailable(const Target& bill, const QString& customer, bool adding,
                                                  Currency previousAmount)
{
    Currency money, credit;
    if (bill.stored) {
        const RecordsetPtr rs = billing_.store.customerRow(customer);
        const bool known = hasRow(rs).value_or(false);
        std::optional<Currency> paid, billed, accountCredit;
        if (known) {
            const RecordsetRow row(rs);
            paid = row.get<Currency>(Customers::cTotalPayment);
            billed = row.get<Currency>(Customers::cTotalAmount);
            accountCredit = row.get<Currency>(Customers::cCredit);
        }
        if (accountCredit == UnlimitedCredit)
            return std::nullopt;
        const bool complete = paid && billed && (!adding || (bill.payment && bill.amount));
        if (complete)
            money = *paid - *billed + (adding ? *bill.payment + creditMoney(bill.credit) - *bill.amount : Currency());
        credit = accountCredit.value_or(Currency());
    } else {
        const OVCustomer& account = bill.session->account();
        if (account.UnlimitedCredit())
            return std::nullopt;
        money = account.balance();
        credit = roundedOrZero(bill.session->credit());
    }
    if (credit != OwnCredit)
        money += credit;
    return money + previousAmount;
}

LineOutcome BillLines::creditCheck(const Target& bill, const QString& customer, Currency amount, bool adding,
                                   Currency previousAmount)
{
    const std::optional<Currency> money = moneyAvailable(bill, customer, adding, previousAmount);
    if (money && amount > *money)
        return LineRefusal::notEnoughCredit();
    return std::nullopt;
}

Expected<void> BillLines::retotal(std::int32_t bID)
{
    OVdb& db = *billing_.store.gateway();
    const Expected<RecordsetPtr> sums = rowsOf(db.BillServicesAmount(bID, EveryLineType));
    if (!sums)
        return Unexpected(sums.error()); // never total a bill from sums that were not read
    Currency amount, unrounded;
    double points = 0;
    if (!(*sums)->eof()) {
        const RecordsetRow row(*sums);
        amount = row.getOr(u"SumAmount"_s, Currency());
        unrounded = row.getOr(u"SumUnroundedAmount"_s, Currency());
        points = row.getOr(u"SumPoints"_s, 0.0);
    }
    const Expected<int> written = db.UpdateBill(bID, amount, unrounded, points);
    if (!written)
        return Unexpected(written.error());
    return {};
}

// A running session's bill is re-totalled from the sums read inside the change:
// when they cannot be read the line change is undone, so that no line stands
// in the store that the session's total leaves out.
LineOutcome BillLines::commit(const Target& bill, const std::function<Expected<void>()>& change)
{
    std::pair<Currency, double> sessionLines;
    {
        StoreChange transaction(billing_.store);
        Expected<void> steps = change();
        if (steps && bill.stored)
            steps = retotal(bill.id);
        if (steps && bill.session) {
            const Expected<std::pair<Currency, double>> sums = billing_.store.otherLinesSum(bill.id);
            if (sums)
                sessionLines = *sums;
            else
                steps = Unexpected(sums.error());
        }
        const Expected<void> kept = transaction.commit(steps);
        if (!kept)
            return LineRefusal::notStored(kept.error());
    }
    if (bill.session)
        bill.session->retotal(sessionLines.first, sessionLines.second);
    return std::nullopt;
}

void BillLines::tellConsoles(const QString& wsName)
{
    context_.consoles.UpdateOpenBills();
    context_.consoles.UpdateStateToControl(wsName, BillRefresh);
}

void BillLines::logRefusal(const char* member, std::int32_t bID, const LineRefusal& refusal) const
{
    context_.log(LogSource, u"%1 on bill %2 was refused: %3"_s.arg(QLatin1String(member)).arg(bID).arg(refusal.text));
}

Expected<void> BillLines::reported(const char* member, std::int32_t bID, const LineOutcome& refusal) const
{
    if (!refusal)
        return {};
    logRefusal(member, bID, *refusal);
    return Unexpected(Failure{refusal->code, u"OVWorkstations"_s, refusal->text});
}

// A quantity or rate below zero is a correction at the desk: its line takes
// money off the bill. A rate of -1 asks for the service's own price.
LineOutcome BillLines::addLine(std::int32_t bID, const QString& wsName, const QString& customer,
                               const QString& serviceId, double quantity, Currency& rate)
{
    LineOutcome refusal;
    const std::optional<Target> bill = target(bID, wsName, refusal);
    if (!bill)
        return refusal;
    const std::optional<Service> s = service(serviceId);
    if (!s)
        return LineRefusal::notStored(u"Service %1 does not exist."_s.arg(serviceId));
    if (rate == Currency::fromWhole(-1))
        rate = s->defaultPrice;
    const std::optional<Currency> amount = lineAmount(rate, quantity);
    if (!amount)
        return LineRefusal::invalidArgument();
    if (LineOutcome refused = creditCheck(*bill, customer, *amount, true, Currency()))
        return refused;
    const double points = quantity * s->points;
    const QString rateText = textOf(Variant(rate));
    LineOutcome written = commit(*bill, [&]() -> Expected<void> {
        const Expected<int> added = billing_.store.gateway()->AddBillService(
            bID, wsName, s->type, serviceId, s->description, s->unit, s->tax, quantity, rateText, *amount, points);
        if (!added)
            return Unexpected(added.error());
        return {};
    });
    if (!written)
        tellConsoles(wsName);
    return written;
}

Variant BillLines::AddService(std::int32_t bID, const QString& wsName, const QString& customer,
                              const QString& ServiceId, double ServiceQuantity, Currency& ServiceRate,
                              Variant* ErrorCode, Variant* ErrorStatus)
{
    const LineOutcome refusal = addLine(bID, wsName, customer, ServiceId, ServiceQuantity, ServiceRate);
    if (!refusal)
        return Variant(Passed);
    if (refusal->code != LineRefusal::NotEnoughCredit)
        logRefusal("AddService", bID, *refusal);
    refusal->reportTo(ErrorCode, ErrorStatus);
    return Variant(Refused);
}

// The line must be one of the bill's; what it held so far comes from the
// store, whatever the caller believes it was. Values below zero correct the
// line as they do in addLine.
LineOutcome BillLines::updateLine(std::int32_t bID, const QString& wsName, const QString& customer,
                                  std::int32_t lineId, double quantity, Currency rate, double pointsPerUnit)
{
    LineOutcome refusal;
    const std::optional<Target> bill = target(bID, wsName, refusal);
    if (!bill)
        return refusal;
    OVdb& db = *billing_.store.gateway();
    const Expected<RecordsetPtr> line = db.billLine(bID, lineId);
    if (!line)
        return LineRefusal::notStored(line.error().toString());
    if ((*line)->eof())
        return LineRefusal::notStored(u"Bill %1 has no line %2."_s.arg(bID).arg(lineId));
    const RecordsetRow row(*line);
    if (bill->session && row.getOr(BillingDetails::bdServiceType, std::int16_t{0}) == ComputerUse)
        return LineRefusal::notStored(u"The computer use of a running session is not changed here."_s);
    const Currency previous = row.getOr(BillingDetails::bdAmount, Currency());
    const std::optional<Currency> amount = lineAmount(rate, quantity);
    if (!amount)
        return LineRefusal::invalidArgument();
    if (LineOutcome refused = creditCheck(*bill, customer, *amount, false, previous))
        return refused;
    const QString rateText = textOf(Variant(rate));
    LineOutcome written = commit(*bill, [&]() -> Expected<void> {
        const Expected<int> changed =
            db.MakeBillingDetails(bID, wsName, lineId, quantity, rateText, *amount, *amount, quantity * pointsPerUnit);
        if (!changed)
            return Unexpected(changed.error());
        return {};
    });
    if (!written)
        tellConsoles(wsName);
    return written;
}

Variant BillLines::UpdateService(std::int32_t bID, const QString& wsName, const QString& customer,
                                 std::int32_t BillingDetailID, double ServiceQuantity, Currency ServiceRate,
                                 Currency, double AwardPoints, Variant* ErrorCode, Variant* ErrorStatus)
{
    const LineOutcome refusal =
        updateLine(bID, wsName, customer, BillingDetailID, ServiceQuantity, ServiceRate, AwardPoints);
    if (!refusal)
        return Variant(Passed);
    if (refusal->code != LineRefusal::NotEnoughCredit)
        logRefusal("UpdateService", bID, *refusal);
    refusal->reportTo(ErrorCode, ErrorStatus);
    return Variant(Refused);
}

Expected<void> BillLines::DeleteService(std::int32_t bID, std::int32_t BillingDetailID, const QString& wsName)
{
    LineOutcome refusal;
    const std::optional<Target> bill = target(bID, wsName, refusal);
    if (bill) {
        const bool runningUse = static_cast<bool>(bill->session);
        refusal = commit(*bill, [&]() {
            return exactlyOne(
                billing_.store.gateway()->deleteBillLine(bID, BillingDetailID, runningUse));
        });
    }
    return reported("DeleteService", bID, refusal);
}

Expected<void> BillLines::UpdateBillTotals(std::int32_t bID, const QString& wsName)
{
    LineOutcome refusal;
    if (const std::optional<Target> bill = target(bID, wsName, refusal))
        refusal = commit(*bill, [] { return Expected<void>(); });
    return reported("UpdateBillTotals", bID, refusal);
}

DispatchPtr BillLines::BillDetails(std::int32_t& bID)
{
    return billing_.store.gateway()->BillDetail(bID);
}

Variant BillLines::GetBillDetails(std::int32_t BillId, Variant& RecordCount)
{
    static const Column columns[] = {BillingDetails::bdServiceDescription, BillingDetails::bdServiceQuantity,
                                     BillingDetails::bdServiceUnit,        BillingDetails::bdServiceTax,
                                     BillingDetails::bdServiceRate,        BillingDetails::bdAmount,
                                     BillingDetails::bdServiceType};
    const RecordsetPtr rs = billing_.store.gateway()->BillDetail(BillId);
    std::vector<std::vector<QString>> rows;
    for (; !rs->eof(); rs->moveNext()) {
        std::vector<QString> cells;
        for (const Column column : columns)
            cells.push_back(textOf(rs->value(QString(column))));
        rows.push_back(std::move(cells));
    }
    const int count = static_cast<int>(rows.size());
    RecordCount = Variant(static_cast<std::int32_t>(count));
    VariantArray details = VariantArray::twoDimensional(0, DetailColumns, 0, count);
    for (int column = 0; column <= DetailColumns; ++column)
        for (int row = 0; row <= count; ++row)
            *details.at({column, row}) = Variant(column < DetailColumns && row < count ? rows[row][column] : QString());
    return Variant(std::move(details));
}

} // namespace ov
