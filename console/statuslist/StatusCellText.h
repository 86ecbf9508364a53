#pragma once

#include "common/automation/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov::console {

struct WorkstationRow;

// The cell formats of the workstation status list.
namespace StatusCellText {

// A whole number of minutes as the time of day that many minutes after
// midnight, "Short Time" (75 gives 01:15; 1500 wraps to 01:00).
QString elapsedTime(std::int32_t minutes);
// A time of day, "Short Time".
QString logonTime(AutomationDate time);
// A number, "Standard".
QString standard(double value);

// Empty text for a value below 0 or a text that holds no number, else the
// value unchanged.
Variant BlankIfNegative(const Variant& value);

// The cell values of a text read from the status or UpdateTime document;
// nullopt when the text does not convert (the cell is left as it was).
std::optional<QString> elapsedTimeOf(const QString& text);
std::optional<QString> logonTimeOf(const QString& text);
std::optional<QString> standardOf(const QString& text);
QString remainingTimeOf(const Variant& value);
// The remaining amount read from the objects: blank when negative, else "Standard".
std::optional<QString> remainingAmountOf(const Variant& value);

// "Current Customer:  " + customer + separator + "Logon Time: " + logon time + separator.
QString tooltip(const QString& customer, const QString& logonTime, const QString& separator);
// The separator of a rebuild (one blank) and of an in-place update (a line break).
QString rebuildSeparator();
QString inPlaceSeparator();

} // namespace StatusCellText

} // namespace ov::console
