/*
 * Turns the option texts that a caller's reader returns into typed fields. Each key is read and
 * converted on its own, and the type of the field picks the conversion. Nothing is reset first, so
 * after a second pass an out-of-range integer still holds its earlier value beside fields that are
 * new.
 */
#include "server/services/OptionValues.h"

#include "common/automation/Conversions.h"

namespace ov {

void OptionValues::convert(const QString& text, double& value)
{
    value = leadingNumber(text);
}

void OptionValues::convert(const QString& text, std::int16_t& value)
{
    // "2.5" gives 2 and "3.5" gives 4; "40000" does not fit 16 bits, so the old value stays, while
    // an empty text does store 0.
    if (const auto number = toInteger(Variant(leadingNumber(text))))
        value = *number;
}

void OptionValues::convert(const QString& text, std::int32_t& value)
{
    if (const auto number = toLong(Variant(leadingNumber(text))))
        value = *number;
}

void OptionValues::convert(const QString& text, QString& value)
{
    value = text;
}

void OptionValues::readSynchInterval(const std::function<QString(const QString&)>& read)
{
    QString text = read(QString::fromLatin1(SynchIntervalKey));
    // The text is tested, not its number: a "0" under the first key stands, and the second is not
    // read.
    if (text.isEmpty())
        text = read(QString::fromLatin1(SynchIntervalOtherKey));
    convert(text, gSynchInterval);
}

void OptionValues::readAll(const std::function<QString(const QString&)>& read)
{
    // Changing a field's declared type changes its overload here, and with it the rounding and
    // range rules.
    const auto take = [&read](const char* key, auto& value) { convert(read(QString::fromLatin1(key)), value); };
    take("LogoffState", gLogoffState);
    take("DefaultUser", gDefaultUser);
    take("CloseAppOnLogon", gCloseAppOnLogon);
    take("TimeoutMessage", gTimeoutMessage);
    take("TimeoutSound", gTimeoutSound);
    take("UseSecurityProfiles", gUseSecurityProfiles);
    take("AutomaticShift", gAutomaticShift);
    take("AutomaticShiftEmployee", gAutomaticShiftEmployee);
    take("HideOVServerWindow", gHideOVServerWindow);
    take("AddPrintingToBill", gAddPrintingToBill);
    take("MinimizeWorkstationOnLogon", gMinimizeWorkstationOnLogon);
    take("WorkstationWindowOnTop", gWorkstationWindowOnTop);
    take("LocalSiteID", gLocalSiteID);
    take("CentralServerNameOrIPaddress", gCentralServerNameOrIPaddress);
    take("CentralServerHTTPport", gCentralServerHTTPport);
    take("UniqueLocalServerPrefix", gUniqueLocalServerPrefix);
    readSynchInterval(read);
    take("MultiSiteEnabled", gMultiSiteEnabled);
    take("UseLoyaltyProgram", gUseLoyaltyProgram);
    take("UseWindowsUserAccounts", gUseWindowsUserAccounts);
}

} // namespace ov
