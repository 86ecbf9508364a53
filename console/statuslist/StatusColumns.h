#pragma once

#include <array>
#include <cstdint>

namespace ov::console {

class StatusFieldSettings;

// How a cell's value becomes its text.
enum class StatusCellKind {
    State,           // the state table
    Text,            // as text
    LogonTime,       // a date, "Short Time"
    ElapsedTime,     // whole minutes as a time of day, "Short Time"
    Standard,        // a number, "Standard"
    RemainingTime,   // blank when negative, as text
    RemainingAmount, // objects: blank when negative, then "Standard"; document: "Standard"
};

// One of the 13 status columns after the name column.
struct StatusColumn {
    const char* fieldId;
    const char* key;
    std::int16_t captionNumber;
    int alignment; // 0 left, 1 right
    const char* element; // child of a Workstation node of the status document
    StatusCellKind kind;
};

// The 13 columns in the order their cells are written.
const std::array<StatusColumn, 13>& statusColumns();

// The configured position of a column's field; 0 when the settings lack it.
std::int32_t positionOf(const StatusFieldSettings& settings, const char* fieldId);

inline constexpr const char* NameFieldId = "displayworkstationfield";
inline constexpr const char* StateFieldId = "displaystatefield";
inline constexpr const char* CustomerFieldId = "displaycustomerfield";
inline constexpr const char* LogonTimeFieldId = "displaylogontimefield";
inline constexpr const char* ElapsedTimeFieldId = "displayelapsedtimefield";
inline constexpr const char* PriceListFieldId = "displaypricelistfield";
inline constexpr const char* AmountFieldId = "displayamountfield";
inline constexpr const char* ActiveAppFieldId = "displayactiveappfield";
inline constexpr const char* RemainingTimeFieldId = "displayremainingtimefield";
inline constexpr const char* RemainingAmountFieldId = "displayremainingamountfield";
inline constexpr const char* AwardedPointsFieldId = "displayawardedpointsfield";

} // namespace ov::console
