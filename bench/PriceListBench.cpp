// Pricing one charged minute of a session under each tariff type: the
// amount, the points and the minutes left, as the bill asks every minute.
#include "bench/AnchorTimer.h"
#include "server/sessions/OVPriceList.h"

#include <benchmark/benchmark.h>

namespace {

using ov::Currency;
using ov::OVPriceList;

std::shared_ptr<ov::OVPriceListDetails> band(std::int32_t from, std::int32_t to, const char* amount)
{
    auto b = std::make_shared<ov::OVPriceListDetails>();
    b->From = from;
    b->plTo = to;
    b->Amount = *Currency::fromText(QString::fromLatin1(amount));
    b->LoyaltyPoints = 1;
    return b;
}

std::shared_ptr<OVPriceList> listOfType(int type)
{
    auto list = std::make_shared<OVPriceList>();
    list->plType = type;
    list->rate = *Currency::fromText(QStringLiteral("1.20"));
    list->LoyaltyPoints = 2;
    list->timeInterval = 30;
    list->IntervalType = type == ov::AmountTimeInterval ? 1 : 0; // the day fee, the costliest interval kind
    list->IntervalStartType = ov::IntervalStartsAtFixedTime;
    list->StartOfDay = ov::AutomationDate::fromTime(QTime(6, 0));
    for (int i = 0; i < 6; ++i)
        list->appendBand(band(i * 30, (i + 1) * 30, i % 2 ? "1.50" : "1.00"));
    return list;
}

struct PricedMinutes {
    explicit PricedMinutes(int type) : list(listOfType(type)) {}

    // One charged minute: the amount, the points and the minutes left.
    void next()
    {
        std::int32_t timeLeft = 0;
        Currency amount = list->CurrentAmount(minute, timeLeft, 0, lastLogon);
        const Currency points = list->CurrentPoints(minute, timeLeft, lastLogon);
        Currency balance = *Currency::fromText(QStringLiteral("20"));
        const std::int32_t left = list->SessionTimeLeft(balance, minute, 0, amount);
        benchmark::DoNotOptimize(amount);
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(left);
        minute = minute % 600 + 1;
    }

    std::shared_ptr<OVPriceList> list;
    QString lastLogon = QStringLiteral("3/19/2024 8:00:00 PM");
    std::int32_t minute = 1;
};

// Each type against the plain per-minute tariff (type 1) as the anchor, in
// batches of minutes taken in turns.
void pricingOneMinute(benchmark::State& state)
{
    constexpr int Batch = 1000;
    PricedMinutes priced(static_cast<int>(state.range(0)));
    PricedMinutes plain(ov::RatePerHour);
    ov::bench::AnchorTimer timer(Batch);
    for (auto _ : state) {
        timer.subject([&] {
            for (int i = 0; i < Batch; ++i)
                priced.next();
        });
        state.PauseTiming();
        timer.anchor([&] {
            for (int i = 0; i < Batch; ++i)
                plain.next();
        });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Batch);
    timer.report(state);
}

} // namespace

BENCHMARK(pricingOneMinute)->DenseRange(1, 4)->ArgName("plType");
