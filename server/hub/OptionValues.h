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
    std::int32_t gSynchInterval = 0;
    std::int16_t gMultiSiteEnabled = 0;
    std::int16_t gUseLoyaltyProgram = 0;
    std::int16_t gUseWindowsUserAccounts = 0;

    // One key each, in the order the options are read. Start-up reads the
    // synchronisation interval under SynchIntervalStartKey, a reload under
    // SynchIntervalReloadKey; both fill the same value.
    static constexpr const char* SynchIntervalStartKey = "SynchInterval";
    static constexpr const char* SynchIntervalReloadKey = "SynchTimeInterval";

    // Reads every option through the reader, converting each text to its kind:
    // numbers by the number at the start of the text (empty or no number is 0),
    // rounded half to even; a number outside its kind's range keeps the old value.
    void readAll(const std::function<QString(const QString& key)>& read, const QString& synchIntervalKey);

    // The kind conversions, for one value.
    static void convert(const QString& text, double& value);
    static void convert(const QString& text, std::int16_t& value);
    static void convert(const QString& text, std::int32_t& value);
    static void convert(const QString& text, QString& value);
};

} // namespace ov
