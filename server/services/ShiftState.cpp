#include "server/services/ShiftState.h"

#include "server/services/ConsoleReports.h"

namespace ov {

void ShiftState::setOpen(bool open)
{
    open_ = open;
    tellOpen();
}

void ShiftState::setEmployee(const QString& name)
{
    employee_ = name;
    tellEmployee();
}

// The value is read per console: one that changes it while told passes the
// new value on to those after it.
void ShiftState::tellOpen() const
{
    consoles_.callbacks().fanOut(QStringLiteral("UpdateShift"), [this] { return Arguments{Variant(open_)}; });
}

void ShiftState::tellEmployee() const
{
    consoles_.callbacks().fanOut(QStringLiteral("UpdateName"), [this] { return Arguments{Variant(employee_)}; });
}

} // namespace ov
