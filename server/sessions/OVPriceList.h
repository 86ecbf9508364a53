#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Clock.h"
#include "common/automation/Currency.h"
#include "common/automation/MemberTable.h"
#include "server/sessions/OVPriceListDetails.h"
#include "server/sessions/PriceListTypes.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace ov {

class PriceListSource;

// One price list with its bands: what a span of minutes costs under its
// tariff type, the points it earns and how long an amount still lasts.
// A non-zero loyaltyProgram prices in points (LoyaltyRate, LoyaltyAmount).
class OVPriceList : public Dispatchable<OVPriceList> {
public:
    using Band = OVPriceListDetails;
    using BandPtr = std::shared_ptr<Band>;

    // The clock outlives every price list (it is process-wide).
    explicit OVPriceList(const Clock& clock = SystemClock::instance(),
                         std::shared_ptr<PriceListSource> source = nullptr);
    static const MemberTable<OVPriceList>& members();

    QString Name;
    std::int32_t plType = 0;
    bool Default = false;
    Currency rate;
    std::int32_t timeInterval = 0;
    std::int32_t IntervalType = 0;
    std::int32_t IntervalStartType = 0;
    AutomationDate StartOfDay;
    std::int16_t StartOfMonth = 0;
    double LoyaltyPoints = 0;
    double LoyaltyRate = 0;

    // The price of a span of ElapsedTime minutes; every type but Script also
    // sets TimeLeft, the minutes already paid for.
    Currency CurrentAmount(std::int32_t ElapsedTime, std::int32_t& TimeLeft, std::int16_t LoyaltyProgram,
                           const QString& LastLogon = {});
    // The points that a span of ElapsedTime minutes earns.
    Currency CurrentPoints(std::int32_t ElapsedTime, std::int32_t& TimeLeft, const QString& LastLogon = {});
    // Minutes of use that remain. Amount receives the price of the band that
    // the money reaches for the amount-per-interval type.
    std::int32_t SessionTimeLeft(Currency& Amount, std::int32_t ElapsedTime, std::int16_t LoyaltyProgram,
                                 Currency TotalAmount = Currency());

    double DayIntervalAmount(const QString& LastCustomerLogonTime, std::int16_t LoyaltyProgram);
    double MonthIntervalAmount(const QString& LastCustomerLogonDate, std::int16_t LoyaltyProgram);
    double DayIntervalPoints(const QString& LastCustomerLogonTime);
    double MonthIntervalPoints(const QString& LastCustomerLogonDate);
    // The argument is not used: the interval is always the one holding the present moment.
    void SetDayInterval(AutomationDate FromDate = {});
    void SetMonthInterval(AutomationDate FromDate = {});

    // Reloads the bands from the store.
    void CreateFromDatabase();

    void appendBand(BandPtr band) { bands_.push_back(std::move(band)); }
    const std::vector<BandPtr>& bands() const { return bands_; }
    AutomationDate intervalFrom() const { return intervalFrom_; }
    AutomationDate intervalTo() const { return intervalTo_; }

private:
    enum class BandValue { Amount, LoyaltyAmount, LoyaltyPoints };
    enum class FeeKind { Money, Points };

    struct Longest {
        std::int32_t length = 0;
        Currency price;
    };
    struct InForce {
        bool found = false;
        Currency price;
        std::int32_t timeLeft = 0;
    };
    struct TimeLeftStep {
        bool selected = false;
        Currency running;
        std::int32_t result = 0;
    };

    static Currency bandValue(const Band& band, BandValue which);
    Currency variableRate(std::int32_t minutes, Currency listRate, BandValue which) const;
    Longest longestBand(BandValue which) const;
    InForce bandInForce(std::int32_t minutes, BandValue which) const;
    Currency repeatedIntervalPrice(std::int32_t minutes, std::int32_t& TimeLeft, BandValue which,
                                   bool setsTimeLeft) const;
    std::int32_t repeatedIntervalTimeLeft(Currency& Amount, std::int32_t minutes, bool points) const;
    TimeLeftStep selectAffordableBand(Currency amount, std::int32_t minutes, bool points) const;

    Currency intervalAmount(std::int32_t minutes, std::int32_t& TimeLeft, std::int16_t LoyaltyProgram,
                            const QString& LastLogon);
    Currency intervalPoints(std::int32_t minutes, const QString& LastLogon);
    std::int32_t intervalTimeLeft(Currency Amount, Currency TotalAmount, std::int32_t minutes, bool points) const;
    std::int32_t hourlyTimeLeft(Currency Amount, Currency TotalAmount, bool points) const;
    std::int32_t variableRateTimeLeft(Currency Amount, std::int32_t minutes, bool points) const;
    double intervalFee(PriceIntervalKind kind, const QString& lastLogon, double fee, bool computeWhenEmpty);
    void setInterval(PriceIntervalKind kind);

    // The day's start of the business day before, on and after a calendar day.
    struct DayStarts {
        qint64 julianDay = std::numeric_limits<qint64>::min();
        double startOfDay = std::numeric_limits<double>::quiet_NaN();
        AutomationDate yesterday, today, tomorrow;
    };
    const DayStarts& dayStartsAround(const QDate& day);

    AutomationDate now() const;

    const Clock* clock_;
    DayStarts dayStarts_;
    std::shared_ptr<PriceListSource> source_;
    std::vector<BandPtr> bands_;
    AutomationDate intervalFrom_;
    AutomationDate intervalTo_;
};

} // namespace ov
