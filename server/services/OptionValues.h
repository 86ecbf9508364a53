#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace ov {

// The server options as the process holds them, converted from the texts of
// table Options.
struct OptionValues {
    double gLogoffState = 0;
    QString gDefaultUser;
    std::int16_t gCloseAppOnLogon = 0;
    std::int32_t gTimeoutMessage = 0;
    std::int16_t gTimeoutSound = 0;
    std::int16_t gUseSecurityProfiles = 0;
    std::int16_t gAutomaticShift = 0;
    QString gAutomaticShiftEmployee;
    std::int16_t gHideOVServerWindow = 0;
    std::int16_t gAddPrintingToBill = 0;
    std::int16_t gMinimizeWorkstationOnLogon = 0;
    std::int16_t gWorkstationWindowOnTop = 0;
    QString gLocalSiteID;
    QString gCentralServerNameOrIPaddress;
    std::int32_t gCentralServerHTTPport = 0;
    QString gUniqueLocalServerPrefix;
    // Minutes between two customer pulls; 0 or less (nothing stored included) never pulls.
    std::int32_t gSynchInterval = 0;
    std::int16_t gMultiSiteEnabled = 0;
    std::int16_t gUseLoyaltyProgram = 0;
    std::int16_t gUseWindowsUserAccounts = 0;

    // The synchronisation interval is stored under either of two names, by
    // start-up and reload alike: SynchIntervalKey wins whenever it holds a
    // text, SynchIntervalOtherKey is read only when it does not.
    static constexpr const char* SynchIntervalKey = "SynchInterval";
    static constexpr const char* SynchIntervalOtherKey = "SynchTimeInterval";

    // Reads every option through the reader, converting each text to its kind:
    // numbers by the number at the start of the text (empty or no number is 0),
    // rounded half to even; a number outside its kind's range keeps the old value.
    void readAll(const std::function<QString(const QString& key)>& read);

    // The kind conversions, for one value.
    static void convert(const QString& text, double& value);
    static void convert(const QString& text, std::int16_t& value);
    static void convert(const QString& text, std::int32_t& value);
    static void convert(const QString& text, QString& value);

private:
    void readSynchInterval(const std::function<QString(const QString& key)>& read);
};

} // namespace ov
