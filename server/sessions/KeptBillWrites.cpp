#include "server/sessions/KeptBillWrites.h"

#include "server/datastore/BillRows.h"
#include "server/hub/AccountTotals.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sync/SynchCounters.h"

#include <QDataStream>
#include <QIODevice>

#include <tuple>

namespace ov {

namespace {

enum class Kind : quint8 { Running = 1, Finished = 2 };

const QString BillGoneSource = QStringLiteral("Orvane.BillGone");

QDataStream& operator<<(QDataStream& out, Currency value)
{
    return out << qint64(value.raw());
}

QDataStream& operator>>(QDataStream& in, Currency& value)
{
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
    s& r.customer& r.customerGroup& r.wsName& r.site& r.employee& r.time& r.amount& r.unroundedAmount& r.payment
        & r.credit& r.loyalty& r.shift& r.timeLeft& r.points;
}

template <class Stream, class Line>
void lineFields(Stream& s, Line& l)
{
    s& l.bill& l.start& l.minutes& l.priceList& l.wsName& l.site& l.description& l.unit& l.amount& l.unroundedAmount
        & l.loyalty& l.points;
}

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

QDataStream& versioned(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    return stream;
}

// What a write's data says, read back.
struct Decoded {
    Kind kind = Kind::Running;
    std::int32_t billId = 0;
    QString customer;
    std::int32_t lineId = 0;
    RunningBillRow row;
    ComputerUseRow line;
    FinishedBill finish;
    std::optional<AccountCharge> charge;
};

Failure unreadable(const KeptWrite& write)
{
    return {StoreErrors::TypeMismatch, QStringLiteral("Billing"),
            QStringLiteral("The kept write of bill %1 cannot be read.").arg(write.key)};
}

Expected<Decoded> decode(const KeptWrite& write)
{
    QDataStream in(write.data);
    versioned(in);
    Reader r{in};
    Decoded d;
    quint8 kind = 0;
    r& kind& d.billId& d.customer;
    d.kind = static_cast<Kind>(kind);
    if (d.kind == Kind::Running) {
        r& d.lineId;
        runningFields(r, d.row);
        lineFields(r, d.line);
    } else if (d.kind == Kind::Finished) {
        finishFields(r, d.finish);
        bool charged = false;
        r& charged;
        if (charged) {
            AccountCharge charge;
            chargeFields(r, charge);
            d.charge = charge;
        }
    } else {
        return Unexpected(unreadable(write));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return Unexpected(unreadable(write));
    return d;
}

KeptWrite labelled(KeptBillWrites::Label label, KeptWriteTarget& target, bool replaceable, QByteArray data)
{
    KeptWrite write;
    write.key = std::move(label.key);
    write.source = std::move(label.source);
    write.what = std::move(label.what);
    write.replaceable = replaceable;
    write.data = std::move(data);
    write.target = &target;
    return write;
}

} // namespace

KeptWrite KeptBillWrites::running(Label label, std::int32_t billId, std::int32_t lineId, const RunningBillRow& row,
                                  const ComputerUseRow& line)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    w& quint8(Kind::Running)& billId& row.customer& lineId;
    runningFields(w, row);
    lineFields(w, line);
    return labelled(std::move(label), *this, true, std::move(data));
}

KeptWrite KeptBillWrites::finished(Label label, const QString& customer, const FinishedBill& finish,
                                   const std::optional<AccountCharge>& charge)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    Writer w{versioned(out)};
    w& quint8(Kind::Finished)& finish.billId& customer;
    finishFields(w, finish);
    w& charge.has_value();
    if (charge)
        chargeFields(w, *charge);
    return labelled(std::move(label), *this, false, std::move(data));
}

Expected<bool> KeptBillWrites::waitsFor(std::int32_t billId, const Progress& kept, bool finish)
{
    const Expected<std::optional<StoredBill>> stored = billing_.store.storedBill(billId);
    if (!stored)
        return Unexpected(stored.error());
    if (!*stored)
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, BillGoneSource,
                                  QStringLiteral("The bill %1 is not in the database.").arg(billId)});
    if (!(*stored)->isRunning())
        return false;
    if (!kept.fromKeeping)
        return true; // written as it came: nothing of the bill can be ahead of it
    const Expected<std::optional<ComputerUseLine>> line = billing_.store.storedComputerUseLine(billId);
    if (!line)
        return Unexpected(line.error());
    if (!*line)
        return true; // nothing of the kind in the store to be ahead of it
    const Progress held{(*line)->bdServiceQuantity, (*stored)->bAmount};
    if (finish)
        return held.minutes <= kept.minutes;
    return std::tie(held.minutes, held.amount) < std::tie(kept.minutes, kept.amount);
}

Expected<void> KeptBillWrites::write(const KeptWrite& write)
{
    const Expected<Decoded> decoded = decode(write);
    if (!decoded)
        return Unexpected(decoded.error());
    const Decoded& d = *decoded;
    BillStore& store = billing_.store;
    if (d.kind == Kind::Running) {
        StoreChange change(store);
        const Expected<bool> waits = waitsFor(d.billId, {d.line.minutes, d.row.amount, write.keptAt.isValid()}, false);
        if (!waits || !*waits)
            return change.commit(waits);
        Expected<void> saved = store.saveRunningBill(d.billId, d.row);
        if (saved)
            saved = store.saveComputerUseLine(d.lineId, d.line);
        return change.commit(saved);
    }
    // The row, its computer-use line, the stamp of every line, the counter and,
    // for a closed bill, the customer's totals and movement: all of them or
    // none, in a commit of their own that no later failure of a round can undo.
    StoreChange change(store, StoreChange::Alone{});
    const Expected<bool> waits = waitsFor(d.billId, {d.finish.minutes, d.finish.amount, write.keptAt.isValid()}, true);
    if (!waits || !*waits)
        return change.commit(waits);
    FinishedBill finish = d.finish;
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return change.commit(synchId);
    finish.synchId = *synchId;
    Expected<void> done = store.finishBill(finish);
    if (done)
        done = store.stampLines(finish.billId, finish.synchId, finish.site);
    if (done && d.charge)
        done = AccountTotals::moveAccountAt(billing_, finish.site, d.charge->customer, d.charge->amount,
                                           d.charge->payment, d.charge->points, 0);
    return change.commit(done);
}

bool KeptBillWrites::isBillGone(const Failure& failure)
{
    return failure.code == StoreErrors::NoCurrentRecord && failure.source == BillGoneSource;
}

Expected<void> KeptBillWrites::belongs(const KeptWrite& write)
{
    const Expected<Decoded> decoded = decode(write);
    if (!decoded)
        return Unexpected(decoded.error());
    const Expected<std::optional<StoredBill>> stored = billing_.store.storedBill(decoded->billId);
    if (!stored)
        return Unexpected(stored.error());
    const Failure notOurs{StoreErrors::NoCurrentRecord, QStringLiteral("Billing"), QString()};
    if (!*stored)
        return Unexpected(Failure{notOurs.code, notOurs.source,
                                  QStringLiteral("The bill %1 is not in the database.").arg(decoded->billId)});
    const QString& customer = decoded->customer;
    if (!customer.isEmpty() && (*stored)->bCustomer.compare(customer, Qt::CaseInsensitive) != 0)
        return Unexpected(Failure{notOurs.code, notOurs.source,
                                  QStringLiteral("The bill %1 of the database is %2's, not %3's.")
                                      .arg(decoded->billId)
                                      .arg((*stored)->bCustomer, customer)});
    return {};
}

} // namespace ov
