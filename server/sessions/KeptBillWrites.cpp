/*
 * Turns the five bill and payment states into byte records that a later run can read back, and
 * writes such states into the store. kept() makes the record; write(KeptWrite) and belongs()
 * decode it, and the type found in the variant picks the overload that handles it. Each of the
 * five state writes opens a StoreChange, checks what the store has under the bill's id, and hands
 * its outcome to change.commit. The result of that check stays in foundInStore_ until the next
 * one, which is where lastFoundInStore() reads it.
 */
#include "server/sessions/KeptBillWrites.h"

#include "server/datastore/BillRows.h"
#include "server/hub/AccountTotals.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sync/SynchCounters.h"

#include <QDataStream>
#include <QIODevice>

#include <tuple>
#include <variant>

namespace ov {

namespace {

// These numbers are the first byte of every record, so they are part of the stored format:
// renumbering one would make records already kept decode as another kind. A new kind needs a new
// number and a case in decode().
enum class Kind : quint8 { Running = 1, Finished = 2, Left = 3, Payment = 4, BillPaid = 5 };

// The mark by which isBillGone() knows the failures of gone() and another(); missing() has the
// same code but another source.
const QString BillGoneSource = QStringLiteral("Orvane.BillGone");

// Goes out as the raw integer, so an amount comes back exactly as it was. These operators have to
// stand above Writer and Reader, whose templates find the ones declared before them.
QDataStream& operator<<(QDataStream& out, Currency value)
{
    return out << qint64(value.raw());
}

QDataStream& operator>>(QDataStream& in, Currency& value)
{
    // Past the end of the data the stream gives zero and sets its status; decode() looks at that
    // status once, after the last field.
    qint64 raw = 0;
    in >> raw;
    value = Currency::fromRaw(raw);
    return in;
}

QDataStream& operator<<(QDataStream& out, AutomationDate value)
{
    return out << value.serial();
}

QDataStream& operator>>(QDataStream& in, AutomationDate& value)
{
    double serial = 0;
    in >> serial;
    value = AutomationDate(serial);
    return in;
}

// Every field, in one order for writing and reading.
template <class Stream, class Row>
void runningFields(Stream& s, Row& r)
{
    // The chain runs from left to right, so this list is the byte order. Adding, removing, moving
    // or retyping a field changes the format, and records already kept no longer decode as they
    // were written.
    s& r.customer& r.customerGroup& r.wsName& r.site& r.employee& r.time& r.amount& r.unroundedAmount& r.payment
        & r.credit& r.loyalty& r.shift& r.timeLeft& r.points;
}

template <class Stream, class Line>
void lineFields(Stream& s, Line& l)
{
    s& l.bill& l.start& l.minutes& l.priceList& l.wsName& l.site& l.description& l.unit& l.amount& l.unroundedAmount
        & l.loyalty& l.points;
}

// The synchronisation id is not in the record: write() takes a new one from the counter when the
// finish reaches the store.
template <class Stream, class Finish>
void finishFields(Stream& s, Finish& f)
{
    s& f.billId& f.lineId& f.amount& f.unroundedAmount& f.lineAmount& f.lineUnroundedAmount& f.wsName& f.open& f.site
        & f.points& f.linePoints& f.minutes& f.priceList& f.employee& f.loyalty;
}

template <class Stream, class Charge>
void chargeFields(Stream& s, Charge& c)
{
    s& c.customer& c.amount& c.payment& c.points;
}

// `s & field` writes or reads, as the stream goes.
struct Writer {
    // A reference to the caller's stream, so the position and the status stay with that stream,
    // where decode() reads them.
    QDataStream& out;
    template <class T>
    Writer& operator&(const T& value)
    {
        out << value;
        return *this;
    }
};

struct Reader {
    QDataStream& in;
    template <class T>
    Reader& operator&(T& value)
    {
        in >> value;
        return *this;
    }
};

// Fixes the encoding, so records written under one Qt release read the same under a later one.
// Both sides call it before the first field; a version set on one side alone could shift the
// bytes.
QDataStream& versioned(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    return stream;
}

// What a write's data says, read back.
using Decoded = std::variant<RunningBillState, FinishedBillState, LeftBillState, PaymentState, BillPaymentState>;

// Stands for an unknown kind, a record cut short and one with bytes left over. Its source is not
// BillGoneSource, so isBillGone() answers no to it.
Failure unreadable(const KeptWrite& write)
{
    return {StoreErrors::TypeMismatch, QStringLiteral("Billing"),
            QStringLiteral("The kept write of bill %1 cannot be read.").arg(write.key)};
}

Failure missing(std::int32_t billId)
{
    return {StoreErrors::NoCurrentRecord, QStringLiteral("Billing"),
            QStringLiteral("The bill %1 is not in the database.").arg(billId)};
}

// A money write that finds its bill's row gone: the file under the server is
// not the one it wrote its bills to, so the write is kept, never dropped.
Failure gone(std::int32_t billId)
{
    return {StoreErrors::NoCurrentRecord, BillGoneSource, missing(billId).description};
}

// The id and the customer are not listed because they stand in the header that every record begins
// with; decode() puts them back into the row.
template <class Stream, class Row>
void paymentFields(Stream& s, Row& r)
{
    s& r.amount& r.shift& r.time& r.customerGroup& r.site& r.employee;
}

// The start is an ordinary field here, so it must be present, unlike the trailing start that
// readStart() accepts as absent.
template <class Stream, class State>
void billPaymentFields(Stream& s, State& b)
{
    s& b.start& b.amount& b.closing& b.billed& b.points& b.pointsPaid& b.site;
}

// The line id comes first because the header has no place for it. The customer is read again as
// part of the row, and it is that copy the state uses.
void readRunning(Reader& r, RunningBillState& state)
{
    r& state.lineId;
    runningFields(r, state.row);
    lineFields(r, state.line);
}

void readFinished(Reader& r, FinishedBillState& state)
{
    finishFields(r, state.finish);
    // A flag tells whether a charge follows. For a bill without one the flag is false and the next
    // bytes are already the start, so reading a charge regardless would take the start for part of
    // it.
    bool charged = false;
    r& charged;
    if (charged) {
        AccountCharge charge;
        chargeFields(r, charge);
        state.charge = charge;
    }
}

// The bill's start follows what the earlier form wrote: a record of that form
// ends before it, and its bill is known by its customer alone.
void readStart(QDataStream& in, AutomationDate& start)
{
    if (!in.atEnd())
        in >> start;
}

Expected<Decoded> decode(const KeptWrite& write)
{
    QDataStream in(write.data);
    versioned(in);
    Reader r{in};
    quint8 kind = 0;
    std::int32_t billId = 0;
    QString customer;
    // The common header: kind, bill id, customer. It is read before the kind is known, so each
    // kept() has to write these three first and in this order.
    r& kind& billId& customer;
    Decoded d;
    // The enum has a fixed underlying type, so a byte outside its values, such as 9, is a valid
    // cast and ends in the default case.
    switch (static_cast<Kind>(kind)) {
    case Kind::Running: {
        RunningBillState state;
        state.billId = billId;
        readRunning(r, state);
        d = std::move(state);
        break;
    }
    case Kind::Finished: {
        FinishedBillState state;
        state.customer = customer;
        readFinished(r, state);
        readStart(in, state.start);
        d = std::move(state);
        break;
    }
    case Kind::Left: {
        LeftBillState state;
        state.billId = billId;
        state.customer = customer;
        r& state.site;
        readStart(in, state.start);
        d = std::move(state);
        break;
    }
    case Kind::Payment: {
        PaymentState state;
        state.row.id = billId;
        state.row.customer = customer;
        paymentFields(r, state.row);
        d = std::move(state);
        break;
    }
    case Kind::BillPaid: {
        BillPaymentState state;
        state.billId = billId;
        state.customer = customer;
        billPaymentFields(r, state);
        d = std::move(state);
        break;
    }
    default:
        return Unexpected(unreadable(write));
    }
    // Both tests are needed: the status shows a record that ended too early, atEnd() one with
    // bytes that no field claimed. Either way the field list was not the one it was written with,
    // and the values cannot be used.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return Unexpected(unreadable(write));
    return d;
}

// The billOf and ownerOf overloads give belongs() one way to ask any state for its bill and its
// owner through std::visit.
std::int32_t billOf(const RunningBillState& state)
{
    return state.billId;
}

std::int32_t billOf(const FinishedBillState& state)
{
    return state.finish.billId;
}

std::int32_t billOf(const LeftBillState& state)
{
    return state.billId;
}

std::int32_t billOf(const PaymentState& state)
{
    return state.row.id;
}

std::int32_t billOf(const BillPaymentState& state)
{
    return state.billId;
}

// The row's time serves as the bill's start, so this kind needs no start field of its own.
BillOwner ownerOf(const RunningBillState& state)
{
    return {state.row.customer, state.row.time};
}

BillOwner ownerOf(const FinishedBillState& state)
{
    return {state.customer, state.start};
}

BillOwner ownerOf(const LeftBillState& state)
{
    return {state.customer, state.start};
}

BillOwner ownerOf(const PaymentState& state)
{
    return {state.row.customer, state.row.time};
}

BillOwner ownerOf(const BillPaymentState& state)
{
    return {state.customer, state.start};
}

// A row under the bill's id that is not the bill's: to its writes, the bill's
// row is gone.
Failure another(std::int32_t billId, const BillOwner& owner, const QString& rowCustomer, AutomationDate rowStart)
{
    return {StoreErrors::NoCurrentRecord, BillGoneSource,
            QStringLiteral("The row of bill %1 in the database is not that bill's: it is %2's from %3, the bill %4's "
                           "from %5.")
                .arg(billId)
                .arg(rowCustomer, rowStart.toDateTime().toString(Qt::ISODate), owner.customer,
                     owner.start.toDateTime().toString(Qt::ISODate))};
}

// The bill in full, as the desk would enter it.
struct Described {
    std::int32_t billId;
    // The strings are references into the state given to kept(), so a Described must not outlive
    // that call.
    const QString& customer;
    const QString& wsName;
    std::int32_t minutes;
    Currency amount;
    QString state;
};

KeptWrite labelled(const Described& bill, KeptWriteTarget& target, bool replaceable, QByteArray data)
{
    KeptWrite write;
    write.key = QString::number(bill.billId);
    write.source = bill.wsName;
    // Each arg() call fills the lowest numbers still open, so the calls must follow the numbering:
    // the id takes %1, customer and station %2 and %3, the minutes %4, the amount and the state %5
    // and %6.
    write.what = QStringLiteral("The bill %1 (customer %2, station %3, %4 minutes, amount %5, %6)")
                     .arg(bill.billId)
                     .arg(bill.customer, bill.wsName)
                     .arg(bill.minutes)
                     .arg(bill.amount.toString(), bill.state);
    write.replaceable = replaceable;
    write.data = std::move(data);
    // A plain pointer back to the KeptBillWrites that made the write, which therefore has to live
    // as long as the write may be used.
    write.target = &target;
    return write;
}

// A payment the desk took, said in full; the server's, not a station's.
KeptWrite deskWrite(std::int32_t id, QString what, KeptWriteTarget& target, QByteArray data)
{
    KeptWrite write;
    write.key = QString::number(id);
    write.source = QStringLiteral("Server");
    write.what = std::move(what);
    write.data = std::move(data);
    write.target = &target;
    return write;
}

// For the description alone; the record keeps the double itself. An amount that Currency cannot
// take shows as a default Currency instead of failing the write.
QString amountText(double amount)
{
    return Currency::fromDouble(amount).value_or(Currency()).toString();
}

} // namespace

KeptWrite KeptBillWrites::kept(const RunningBillState& state)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    w& quint8(Kind::Running)& state.billId& state.row.customer& state.lineId;
    runningFields(w, state.row);
    lineFields(w, state.line);
    const Described bill{state.billId, state.row.customer, state.row.wsName, state.line.minutes, state.row.amount,
                         QStringLiteral("running")};
    // Passes true for replaceable, where the finish and the left bill pass false: a running state
    // holds the whole row and line as they stand, not a step to add to an earlier one, while those
    // two end the bill's run.
    return labelled(bill, *this, true, std::move(data));
}

KeptWrite KeptBillWrites::kept(const FinishedBillState& state)
{
    const FinishedBill& finish = state.finish;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    w& quint8(Kind::Finished)& finish.billId& state.customer;
    finishFields(w, finish);
    w& state.charge.has_value();
    if (state.charge)
        chargeFields(w, *state.charge);
    // Has to come last, after the optional charge, because readStart() takes whatever is left at
    // the end as the start.
    w& state.start;
    const Described bill{finish.billId, state.customer, finish.wsName, finish.minutes, finish.amount,
                         finish.open ? QStringLiteral("left open")
                                     : QStringLiteral("closed and charged to the account")};
    return labelled(bill, *this, false, std::move(data));
}

KeptWrite KeptBillWrites::kept(const LeftBillState& state)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    // The station, minutes and amount go into the description but not into the data, so a decoded
    // LeftBillState has defaults there. The write below does not use them.
    w& quint8(Kind::Left)& state.billId& state.customer& state.site& state.start;
    const Described bill{state.billId, state.customer, state.wsName, state.minutes, state.amount,
                         QStringLiteral("left running by the last run, stored as an open bill")};
    return labelled(bill, *this, false, std::move(data));
}

KeptWrite KeptBillWrites::kept(const PaymentState& state)
{
    const PaymentRow& row = state.row;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    w& quint8(Kind::Payment)& row.id& row.customer;
    paymentFields(w, row);
    return deskWrite(row.id,
                     QStringLiteral("The payment %1 (customer %2, amount %3, shift %4, taken %5)")
                         .arg(row.id)
                         .arg(row.customer, amountText(row.amount))
                         .arg(row.shift)
                         .arg(row.time.toDateTime().toString(Qt::ISODate)),
                     *this, std::move(data));
}

KeptWrite KeptBillWrites::kept(const BillPaymentState& state)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    w& quint8(Kind::BillPaid)& state.billId& state.customer;
    billPaymentFields(w, state);
    return deskWrite(state.billId,
                     QStringLiteral("The payment of bill %1 (customer %2, payment %3, %4)")
                         .arg(state.billId)
                         .arg(state.customer, amountText(state.amount),
                              state.closing ? QStringLiteral("closing the bill onto the account")
                                            : QStringLiteral("the bill left open")),
                     *this, std::move(data));
}

// Answers true when the write should go in, false when the store has it or something later
// already, and a failure when the row is absent or another bill's. Callers must keep false and
// failure apart: false ends as a success with nothing written.
Expected<bool> KeptBillWrites::waitsFor(std::int32_t billId, const BillOwner& owner, const Progress& kept, bool finish)
{
    if (!kept.fromKeeping)
        return stillRunning(billId, owner); // written as it came: nothing of the bill can be ahead of it
    const Expected<std::optional<StoredBill>> stored = billing_.store.storedBill(billId);
    if (!stored)
        return Unexpected(stored.error());
    if (!*stored)
        return Unexpected(gone(billId));
    if (!owner.owns((*stored)->bCustomer, (*stored)->bTime))
        return Unexpected(another(billId, owner, (*stored)->bCustomer, (*stored)->bTime));
    // A bill no longer running has been finished or stored, so a kept write for it comes too late
    // and must not be applied again.
    if (!(*stored)->isRunning())
        return false;
    const Expected<std::optional<ComputerUseLine>> line = billing_.store.storedComputerUseLine(billId);
    if (!line)
        return Unexpected(line.error());
    if (!*line)
        return true; // nothing of the kind in the store to be ahead of it
    // The store's own progress: the minutes from the computer-use line, the amount from the bill's
    // row.
    const Progress held{(*line)->bdServiceQuantity, (*stored)->bAmount};
    // Equal minutes still let a finish in, since the last running state may have stored the same
    // count. With 45 minutes kept, a store at 45 takes the finish and a store at 46 does not.
    if (finish)
        return held.minutes <= kept.minutes;
    // Compares minutes first and the amount on a tie, strictly. Against a kept state of 45 minutes
    // and 10.00, a store at 44 minutes is behind at any amount, one at 45 and 9.00 is behind, and
    // one at 45 and 10.00 is not.
    return std::tie(held.minutes, held.amount) < std::tie(kept.minutes, kept.amount);
}

// A row that is the bill's own but has stopped running gives false, not a failure.
Expected<bool> KeptBillWrites::stillRunning(std::int32_t billId, const BillOwner& owner)
{
    const Expected<std::optional<BillMark>> row = billing_.store.runningBill(billId);
    if (!row)
        return Unexpected(row.error());
    if (!*row)
        return Unexpected(gone(billId));
    if (!owner.owns((*row)->customer, (*row)->start))
        return Unexpected(another(billId, owner, (*row)->customer, (*row)->start));
    return (*row)->running;
}

// A minute taken at once goes into the bill's row in one statement that
// checks the row is still the bill's own, running and open; only a row that
// is not so (another's, closed by the desk, its customer's letters changed)
// is read and judged the long way.
Expected<void> KeptBillWrites::write(const RunningBillState& state, bool fromKeeping)
{
    BillStore& store = billing_.store;
    // Opened without Alone, unlike the other four writes, so a running minute does not ask for a
    // commit of its own.
    StoreChange change(store);
    // A kept write skips the short way, which does not compare progress and could set the bill
    // back to an older minute.
    if (!fromKeeping && !minuteReadFirst_) {
        const Expected<bool> own = store.saveMinuteOfOwnRunningBill(state.billId, state.row);
        if (!own)
            return change.commit(own);
        if (*own) {
            // Reset here because the short way does not reach the assignment below, and the result
            // of an earlier write would otherwise remain.
            foundInStore_ = false;
            return change.commit(store.saveComputerUseLine(state.lineId, state.line));
        }
    }
    const Expected<bool> waits =
        waitsFor(state.billId, ownerOf(state), {state.line.minutes, state.row.amount, fromKeeping}, false);
    // True only when the check succeeded and answered no; a failed check must not look like a
    // write the store already has.
    foundInStore_ = waits && !*waits;
    if (!waits || !*waits)
        return change.commit(waits);
    Expected<void> saved = store.saveRunningBill(state.billId, state.row);
    if (saved)
        saved = store.saveComputerUseLine(state.lineId, state.line);
    return change.commit(saved);
}

// The row, its computer-use line, the stamp of every line, the counter and,
// for a closed bill, the customer's totals and movement: all of them or
// none, in a commit of their own that no later failure of a round can undo.
Expected<void> KeptBillWrites::write(const FinishedBillState& state, bool fromKeeping)
{
    BillStore& store = billing_.store;
    StoreChange change(store, StoreChange::Alone{});
    const Expected<bool> waits =
        waitsFor(state.finish.billId, ownerOf(state), {state.finish.minutes, state.finish.amount, fromKeeping}, true);
    foundInStore_ = waits && !*waits;
    if (!waits || !*waits)
        return change.commit(waits);
    FinishedBill finish = state.finish;
    // Taken after the check, so a finish the store already has uses up no number. The row and its
    // lines get the same one.
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return change.commit(synchId);
    finish.synchId = *synchId;
    Expected<void> done = store.finishBill(finish);
    if (done)
        done = store.stampLines(finish.billId, finish.synchId, finish.site);
    // Runs only for a finish that carries a charge; a bill left open has its account moved when it
    // is closed. The closing 0 is the points paid, as the call in closeOntoAccount() shows.
    if (done && state.charge)
        done = AccountTotals::moveAccountAt(billing_, finish.site, state.charge->customer, state.charge->amount,
                                           state.charge->payment, state.charge->points, 0);
    const Expected<void> committed = change.commit(done);
    // Follows the commit, so the listener hears of a bill only once it is really stored.
    toldStored(committed, fromKeeping);
    return committed;
}

// The row becomes a stored bill, open at the desk, with the next bill
// synchronisation id, which its lines get too; the customer's totals move
// only when the desk closes it.
Expected<void> KeptBillWrites::write(const LeftBillState& state, bool fromKeeping)
{
    BillStore& store = billing_.store;
    StoreChange change(store, StoreChange::Alone{});
    // Passes an empty Progress, so fromKeeping is false even for a kept write, and the sole
    // question is whether the bill is still running. A left bill takes its figures from the store,
    // so there is no progress to compare.
    const Expected<bool> waits = waitsFor(state.billId, ownerOf(state), {}, false);
    foundInStore_ = waits && !*waits;
    if (!waits || !*waits)
        return change.commit(waits);
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return change.commit(synchId);
    Expected<void> stored = store.storeRunningBill(state.billId, *synchId);
    if (stored)
        stored = store.stampLines(state.billId, *synchId, state.site);
    const Expected<void> committed = change.commit(stored);
    toldStored(committed, fromKeeping);
    return committed;
}

// Its own commit, as a bill's finish: the row, the counter, the totals and
// the movement, all or none.
Expected<void> KeptBillWrites::write(const PaymentState& state, bool /*fromKeeping*/)
{
    BillStore& store = billing_.store;
    StoreChange change(store, StoreChange::Alone{});
    const Expected<std::optional<StoredBill>> stored = store.storedBill(state.row.id);
    if (!stored)
        return change.commit(stored);
    // Here a row under the id means the opposite of the bill writes: the payment brings its own
    // row, so finding none is the normal case.
    foundInStore_ = stored->has_value();
    if (*stored) {
        const BillOwner owner = ownerOf(state);
        // The row and the account move go in one commit, so finding this payment's row means the
        // account has moved too. Going on would credit the customer twice.
        if (owner.owns((**stored).bCustomer, (**stored).bTime))
            return change.commit(Expected<void>());
        return change.commit(Expected<void>(
            Unexpected(another(state.row.id, owner, (**stored).bCustomer, (**stored).bTime))));
    }
    PaymentRow row = state.row;
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return change.commit(synchId);
    row.synchId = *synchId;
    const Expected<std::int32_t> added = store.addPaymentRow(row);
    if (!added)
        return change.commit(added);
    // A payment bills nothing and moves no points: for a payment of 20 the amount is 0, the
    // payment 20 and both points figures 0.
    return change.commit(AccountTotals::moveAccountAt(billing_, row.site, row.customer, 0, row.amount, 0, 0));
}

// As the desk's payment of an open bill writes it: the close (the counter,
// the lines' stamps, the account) first, then the payment, in one commit.
Expected<void> KeptBillWrites::write(const BillPaymentState& state, bool /*fromKeeping*/)
{
    BillStore& store = billing_.store;
    StoreChange change(store, StoreChange::Alone{});
    const Expected<std::optional<StoredBill>> stored = store.storedBill(state.billId);
    if (!stored)
        return change.commit(stored);
    if (!*stored)
        return change.commit(Expected<void>(Unexpected(gone(state.billId))));
    const BillOwner owner = ownerOf(state);
    if (!owner.owns((**stored).bCustomer, (**stored).bTime))
        return change.commit(
            Expected<void>(Unexpected(another(state.billId, owner, (**stored).bCustomer, (**stored).bTime))));
    // The closed state is the sign that the payment was taken. Without this stop, a closing
    // payment written again would move the account a second time.
    foundInStore_ = (**stored).isClosed();
    if (foundInStore_)
        return change.commit(Expected<void>());
    Expected<void> done = state.closing ? closeOntoAccount(state) : Expected<void>();
    // The last argument is true when the bill stays open, the reverse of closing.
    if (done)
        done = store.billPayment(state.billId, state.amount, !state.closing);
    return change.commit(done);
}

// Works inside the change its caller opened and commits nothing itself; a failure goes back to the
// caller, which passes it to commit, so the close and the payment stand or fall together.
Expected<void> KeptBillWrites::closeOntoAccount(const BillPaymentState& state)
{
    BillStore& store = billing_.store;
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return Unexpected(synchId.error());
    Expected<void> step = store.closeBill(state.billId, *synchId);
    if (step)
        step = store.stampLines(state.billId, *synchId, state.site);
    if (!step)
        return step;
    const Expected<bool> known = store.customerExists(state.customer);
    if (!known)
        return Unexpected(known.error());
    // With no customer row there are no totals to move, so the movement alone is entered. Mind the
    // order: this call takes the points paid before the points, the one below the points first,
    // and since both are doubles a mix-up compiles.
    if (!*known)
        return AccountTotals::insertMovementAt(billing_, state.site, state.customer, state.billed, state.amount,
                                               state.pointsPaid, state.points);
    return AccountTotals::moveAccountAt(billing_, state.site, state.customer, state.billed, state.amount, state.points,
                                        state.pointsPaid);
}

// Needs a successful write, one that came from keeping, and a listener. Writes that end early
// because the store had them already do not get here.
void KeptBillWrites::toldStored(const Expected<void>& written, bool fromKeeping) const
{
    if (written && fromKeeping && storedLater_)
        storedLater_();
}

Expected<void> KeptBillWrites::write(const KeptWrite& write)
{
    const Expected<Decoded> decoded = decode(write);
    if (!decoded)
        return Unexpected(decoded.error());
    // labelled() and deskWrite() leave keptAt unset, so a valid time tells a write that was put
    // aside from one that goes to the store at once.
    const bool fromKeeping = write.keptAt.isValid();
    // The parameter hides the method of the same name, so this-> is needed to reach the overloads.
    return std::visit([&](const auto& state) { return this->write(state, fromKeeping); }, *decoded);
}

// Checks code and source together, because missing() and the unknown account of paymentBelongs()
// use the same code for rows that were looked up in belongs().
bool KeptBillWrites::isBillGone(const Failure& failure)
{
    return failure.code == StoreErrors::NoCurrentRecord && failure.source == BillGoneSource;
}

// Reads and compares but writes nothing, so it can be asked before a write is tried.
Expected<void> KeptBillWrites::belongs(const KeptWrite& write)
{
    const Expected<Decoded> decoded = decode(write);
    if (!decoded)
        return Unexpected(decoded.error());
    // Payments go their own way because their row is normally not in the store yet, which the
    // general check below would report as a missing bill.
    if (const auto* payment = std::get_if<PaymentState>(&*decoded))
        return paymentBelongs(*payment);
    const std::int32_t billId = std::visit([](const auto& state) { return billOf(state); }, *decoded);
    const BillOwner owner = std::visit([](const auto& state) { return ownerOf(state); }, *decoded);
    const Expected<std::optional<StoredBill>> stored = billing_.store.storedBill(billId);
    if (!stored)
        return Unexpected(stored.error());
    if (!*stored)
        return Unexpected(missing(billId));
    if (!owner.owns((*stored)->bCustomer, (*stored)->bTime))
        return Unexpected(another(billId, owner, (*stored)->bCustomer, (*stored)->bTime));
    return {};
}

Expected<void> KeptBillWrites::paymentBelongs(const PaymentState& state)
{
    const Expected<bool> known = billing_.store.customerExists(state.row.customer);
    if (!known)
        return Unexpected(known.error());
    if (!*known)
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, QStringLiteral("Billing"),
                                  QStringLiteral("The account %1 is not in the database.").arg(state.row.customer)});
    const Expected<std::optional<StoredBill>> stored = billing_.store.storedBill(state.row.id);
    if (!stored)
        return Unexpected(stored.error());
    const BillOwner owner = ownerOf(state);
    // No row means the id is free, and a row with the same customer and time is this payment,
    // already written. Only a row of another owner is refused.
    if (*stored && !owner.owns((**stored).bCustomer, (**stored).bTime))
        return Unexpected(another(state.row.id, owner, (**stored).bCustomer, (**stored).bTime));
    return {};
}

} // namespace ov
