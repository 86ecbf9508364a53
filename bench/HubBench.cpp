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

void BM_StatusDocumentOf500Workstations(benchmark::State& state)
{
    Server server(500);
    server.giveEveryoneABill();
    for (auto _ : state) {
        const QString xml = server.hub->GenerateWSStatusXML(-1);
        benchmark::DoNotOptimize(xml.size());
    }
}
BENCHMARK(BM_StatusDocumentOf500Workstations)->Unit(benchmark::kMicrosecond);

} // namespace
