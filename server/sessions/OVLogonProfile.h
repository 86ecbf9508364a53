#pragma once

#include "common/automation/Clock.h"
#include "common/automation/Currency.h"
#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"
#include "server/sessions/LogonProfileSource.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov {

class OVPriceLists;

// What a customer group may do and pay at the workstations of one group: the
// price list of every weekday and hour, bill settings, the security profile,
// and the documents for the client.
class OVLogonProfile : public Dispatchable<OVLogonProfile> {
public:
    OVLogonProfile(std::shared_ptr<LogonProfileSource> source, std::shared_ptr<const OVPriceLists> priceLists,
                   const Clock& clock = SystemClock::instance());
    static const MemberTable<OVLogonProfile>& members();

    QString CustomerGroup;
    QString WorkstationGroup;
    QString StandardRate;
    Currency StartUpFee;
    Currency RoundTo;
    QString SecurityProfile;
    bool Enabled = false;
    std::int16_t placeOpenBill = 0;
    QString WindowsLogonID;
    QString WindowsLogonPassword;
    QString wsDomainName;
    std::int16_t CloseAllApp = 0;
    std::int16_t DelMyDocs = 0;
    std::int16_t DelIETemp = 0;
    std::int16_t DelIEHistory = 0;
    std::int16_t StoreUrlStats = 0;
    std::int16_t LoyaltyGroup = 0;
    QString DisallowedUrls;
    QString xmlUrls;
    QString xmlDisallowedApplications;
    QString xmlWindowsSettings;
    QString xmlCleanUpOptions;

    // The disallowed application names, each keyed by itself.
    const KeyedCollection<QString>& Applications() const { return applications_; }
    void FromDatabase();
    // The name of the price list in force now.
    QString CurrentPriceList() const;
    void appFromDatabase();
    void urlsFromDatabase();
    void GenerateWindowsSettings();
    void GenerateCleanUpSettings();

private:
    static constexpr int Weekdays = 8; // 1 = Sunday ... 7 = Saturday
    static constexpr int Hours = 25;

    std::shared_ptr<LogonProfileSource> source_;
    std::shared_ptr<const OVPriceLists> priceLists_;
    const Clock* clock_;
    std::array<std::array<QString, Hours>, Weekdays> HourlyPriceLists;
    KeyedCollection<QString> applications_;
};

} // namespace ov
