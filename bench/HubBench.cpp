// The hub's two hot paths: the one-second round over every workstation and the
// status document that every connect and disconnect hands to the consoles.
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/WorkstationLinks.h"
#include "tests/support/FakeHubStore.h"
#include "tests/support/FakeSession.h"
#include "common/automation/ManualClock.h"
#include "common/xml/XmlWriter.h"
#include "bench/AnchorTimer.h"

#include "server/sessions/ProcessMemory.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ov;

// Sockets that take every message at once.
class InstantLinks : public WorkstationLinks {
public:
    bool send(int, const QByteArray& bytes) override
    {
        benchmark::DoNotOptimize(bytes.size());
        return true;
    }
    void close(int) override {}
    bool isOpen(int) const override { return false; }
    bool hasUnread(int) const override { return false; }
};

struct Server {
    ManualClock clock;
    SendGate gate{clock};
    InstantLinks links;
    test::FakeHubStore store;
    ServerContext context;
    std::shared_ptr<OVWorkstations> hub;

    explicit Server(int workstations)
    {
        context.clock = &clock;
        context.gate = &gate;
        context.links = &links;
        context.store = &store;
        hub = std::make_shared<OVWorkstations>(context);
        for (int i = 1; i <= workstations; ++i)
            hub->Add(static_cast<std::int16_t>(i), QStringLiteral("PC%1").arg(i), 0);
    }

    void giveEveryoneABill()
    {
        for (const auto& ws : hub->snapshot()) {
            auto customer = std::make_shared<test::FakeCustomer>();
            customer->id = ws->wsName + QStringLiteral("-guest");
            customer->remaining = Currency::fromRaw(1234500);
            auto bill = std::make_shared<test::FakeBill>();
            bill->id = ws->wsIndex;
            bill->logon = *AutomationDate::fromCivil(2024, 3, 1, 9, 30, 0);
            bill->elapsed = 95;
            bill->priceList = QStringLiteral("Standard");
            bill->total = Currency::fromRaw(47500);
            bill->paid = 10;
            bill->credit = QStringLiteral("Unlimited");
            bill->remaining = 120;
            bill->points = 2.5;
            bill->customer = customer;
            ws->currBill = bill;
            ws->currCustomer = customer;
            ws->ActiveApp = QStringLiteral("browser.exe");
        }
    }
};

// One second of 1,000 connected workstations (each sends its attribute
// message once a minute, so the minute's messages are part of the average).
void BM_TickOf1000Workstations(benchmark::State& state)
{
    Server server(1000);
    for (auto _ : state)
        server.hub->tickAll();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TickOf1000Workstations)->Unit(benchmark::kMicrosecond);

// The round in which every one of the 1,000 sends its minute's attribute message
// (their counters run in step because they joined together: the worst case).
void BM_MinuteRoundOf1000Workstations(benchmark::State& state)
{
    Server server(1000);
    for (auto _ : state) {
        state.PauseTiming();
        while ((server.hub->Item(1)->tickCounter() + 1) % OVWorkstation::TicksPerMinute != 0)
            server.hub->tickAll();
        state.ResumeTiming();
        server.hub->tickAll();
    }
}
BENCHMARK(BM_MinuteRoundOf1000Workstations)->Unit(benchmark::kMicrosecond);

// The anchor of the status document: the same elements written with the same
// writer from plain structs whose values are texts already.
struct PlainStatus {
    QString name, state, billId, customer, logonTime, elapsed, priceList, total, payment, credit, app, isVirtual,
        remainingTime, remainingAmount, points;
};

std::vector<PlainStatus> plainStatuses(int workstations)
{
    std::vector<PlainStatus> rows;
    for (int i = 1; i <= workstations; ++i)
        rows.push_back({QStringLiteral("PC%1").arg(i), QStringLiteral("13"), QString::number(i),
                        QStringLiteral("PC%1-guest").arg(i), QStringLiteral("3/1/2024 9:30:00 AM"),
                        QStringLiteral("95"), QStringLiteral("Standard"), QStringLiteral("4.75"),
                        QStringLiteral("10"), QStringLiteral("Unlimited"), QStringLiteral("browser.exe"),
                        QStringLiteral("0"), QStringLiteral("120"), QStringLiteral("123.45"), QStringLiteral("2.5")});
    return rows;
}

QString plainStatusDocument(const std::vector<PlainStatus>& rows)
{
    XmlWriter out;
    out.start(QStringLiteral("WorkstationsStatus"));
    for (const PlainStatus& r : rows) {
        out.start(QStringLiteral("Workstation"));
        out.element(QStringLiteral("Name"), r.name);
        out.element(QStringLiteral("State"), r.state);
        out.element(QStringLiteral("BillID"), r.billId);
        out.element(QStringLiteral("Customer"), r.customer);
        out.element(QStringLiteral("LogonTime"), r.logonTime);
        out.element(QStringLiteral("ElapsedTime"), r.elapsed);
        out.element(QStringLiteral("PriceList"), r.priceList);
        out.element(QStringLiteral("TotalAmount"), r.total);
        out.element(QStringLiteral("Payment"), r.payment);
        out.element(QStringLiteral("Credit"), r.credit);
        out.element(QStringLiteral("ActiveApp"), r.app);
        out.element(QStringLiteral("Virtual"), r.isVirtual);
        out.element(QStringLiteral("RemainingTime"), r.remainingTime);
        out.element(QStringLiteral("RemainingAmount"), r.remainingAmount);
        out.element(QStringLiteral("AwardedPoints"), r.points);
        out.end();
    }
    out.end();
    return out.text();
}

// "ratio" is the document of the hub over the plain-struct anchor.
void BM_StatusDocumentOf500Workstations(benchmark::State& state)
{
    ov::keepFreedMemoryForReuse(); // as the server process does
    Server server(500);
    server.giveEveryoneABill();
    const std::vector<PlainStatus> plain = plainStatuses(500);
    bench::AnchorTimer timer;
    for (auto _ : state) {
        timer.subject([&] { benchmark::DoNotOptimize(server.hub->GenerateWSStatusXML(-1).size()); });
        state.PauseTiming();
        timer.anchor([&] { benchmark::DoNotOptimize(plainStatusDocument(plain).size()); });
        state.ResumeTiming();
    }
    timer.report(state);
}
BENCHMARK(BM_StatusDocumentOf500Workstations)->Unit(benchmark::kMicrosecond);

} // namespace
