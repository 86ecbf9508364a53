// Shifts, the employee check and the server sessions within a shift.
#include "server/hub/OVWorkstations.h"

#include "common/security/PasswordHash.h"
#include "server/services/HubStore.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {
const QString ShiftLogSource = QStringLiteral("N/A");
QString openedText(const QString& employee) { return QStringLiteral("A new shift opened by ") + employee; }
} // namespace

bool OVWorkstations::employeePasses(const QString& employee, const QString& password, bool* passwordStored) const
{
    const std::vector<EmployeeRow> rows = context_.store->Employee(employee).value_or(std::vector<EmployeeRow>());
    const EmployeeRow* row = rows.size() == 1 ? &rows.front() : nullptr;
    if (passwordStored)
        *passwordStored = row && row->Password.has_value();
    // Compared exactly, letter case counting; no stored password is the empty
    // one. A name without its row is checked against the stand-in, so that its
    // refusal costs what a wrong password costs.
    const QString stored = row ? row->Password.value_or(QString()) : PasswordHash::standIn();
    const PasswordHash::Verdict verdict = PasswordHash::check(stored, password);
    if (!row || !verdict.admitted)
        return false;
    // A password still kept in clear is replaced by its hash at its first use;
    // one that cannot be stored stays clear and passes, and is tried again next time.
    if (!verdict.rehashed.isEmpty())
        static_cast<void>(context_.store->setEmployeePassword(row->empID, verdict.rehashed));
    return true;
}

bool OVWorkstations::LogonEmp(const QString& EmpName, const QString& Password) const
{
    return employeePasses(EmpName, Password);
}

// A shift without a row has nothing to close.
Expected<void> OVWorkstations::closeShiftRow(std::int32_t sID)
{
    const Expected<std::optional<ShiftRow>> read = context_.store->ActiveShift(sID);
    if (!read)
        return Unexpected(read.error());
    if (!*read)
        return {};
    ShiftRow row = **read;
    row.sTo = context_.clock->now();
    row.sOpen = false;
    return context_.store->updateShift(row);
}

Expected<void> OVWorkstations::closeRunningShift()
{
    const Expected<void> closed = closeShiftRow(context_.shift.id());
    if (!closed)
        return closed;
    return context_.store->CloseServerSession();
}

void OVWorkstations::openShiftForWorkstations()
{
    context_.shift.setOpen(true);
    for (const WorkstationPtr& ws : snapshot())
        ws->logoffUser();
}

void OVWorkstations::moveBillsTo(std::int32_t sID)
{
    context_.shift.setId(sID);
    if (!context_.store->toNewShift(sID))
        context_.report(ShiftLogSource, QStringLiteral("The open bills could not be moved to shift ") + QString::number(sID));
}

void OVWorkstations::announceShift(const QString& employee)
{
    context_.shift.setOpen(true);
    context_.shift.setEmployee(employee);
    context_.log(ShiftLogSource, openedText(employee));
    context_.consoles.UpdateSysTray();
}

// Nothing changed: the store refused the shift's rows, and the reason is said.
std::int16_t OVWorkstations::shiftRefusedBy(const Failure& why, const QString& what) const
{
    context_.report(ShiftLogSource, what + QStringLiteral(": ") + why.toString());
    return ShiftNotOpened;
}

std::int16_t OVWorkstations::doNewShift(std::int16_t ShiftNo, const QString& Employ, const QString& Password)
{
    if (!employeePasses(Employ, Password))
        return ShiftRefused;
    return openNewShift(ShiftNo, Employ);
}

std::int16_t OVWorkstations::openAutomaticShift(std::int16_t ShiftNo, const QString& Employ,
                                                std::optional<Failure>* refused)
{
    const std::vector<EmployeeRow> rows = context_.store->Employee(Employ).value_or(std::vector<EmployeeRow>());
    if (rows.size() != 1 || rows.front().Password.value_or(QString()).isEmpty())
        return ShiftRefused;
    return openNewShift(ShiftNo, Employ, refused);
}

std::int16_t OVWorkstations::openNewShift(std::int16_t ShiftNo, const QString& Employ, std::optional<Failure>* refused)
{
    HubStore& store = *context_.store;
    const bool wasOpen = context_.shift.isOpen();
    std::optional<std::int32_t> newShift;
    // Together, so that a refused write leaves the running shift (or none) and
    // its open server session as they were.
    const Expected<void> written = store.together([&]() -> Expected<void> {
        // Without a running shift, the rows an earlier run left open.
        const Expected<void> closed = wasOpen ? closeRunningShift() : store.CloseAllOpenShifts();
        if (!closed || Employ.isEmpty())
            return closed;
        const Expected<std::int32_t> added = store.addShift(ShiftNo, Employ, context_.clock->now());
        if (!added)
            return Unexpected(added.error());
        newShift = *added;
        return store.AddNewServerSession(*added, Employ);
    });
    if (!written && refused) {
        *refused = written.error();
        return ShiftNotOpened;
    }
    if (!written)
        return shiftRefusedBy(written.error(), QStringLiteral("The shift of %1 was not opened").arg(Employ));
    if (!wasOpen)
        openShiftForWorkstations();
    if (newShift)
        moveBillsTo(*newShift);
    announceShift(Employ);
    return ShiftDone;
}

std::int16_t OVWorkstations::ContinueShift(std::int32_t sID, const QString& Employ, const QString& Password)
{
    HubStore& store = *context_.store;
    auto row = store.ActiveShift(sID).value_or(std::nullopt);
    if (!row || row->sEmploy != Employ)
        return ShiftNotEmployees;
    bool passwordStored = false;
    if (!employeePasses(Employ, Password, &passwordStored))
        return ShiftRefused;
    // Taking up a shift asks for a password the employee really has: one
    // without a stored password cannot continue a shift.
    if (!passwordStored) {
        context_.log(ShiftLogSource, QStringLiteral("Shift %1 was not continued: employee %2 has no password.")
                                         .arg(sID)
                                         .arg(Employ));
        return ShiftNotOpened;
    }
    row->sTo = context_.clock->now();
    // Together, so that a failed write never leaves the running shift without
    // its open server session.
    const Expected<void> taken = store.together([&]() -> Expected<void> {
        Expected<void> step = store.updateShift(*row);
        if (step)
            step = store.CloseServerSession();
        if (step)
            step = store.AddNewServerSession(sID, Employ);
        return step;
    });
    if (!taken)
        return shiftRefusedBy(taken.error(), QStringLiteral("Shift %1 was not continued").arg(sID));
    openShiftForWorkstations();
    moveBillsTo(sID);
    announceShift(Employ);
    return ShiftDone;
}

void OVWorkstations::closeShiftNow()
{
    (void)closeShift();
}

// The rows first, together: a store that cannot take them changes nothing, not
// even the stations, and the failure says why. With no shift open there is
// nothing to close: no row changes.
Expected<void> OVWorkstations::closeShift()
{
    ShiftState& shift = context_.shift;
    if (shift.isOpen()) {
        const Expected<void> closed = context_.store->together([this] { return closeRunningShift(); });
        if (!closed) {
            context_.report(ShiftLogSource, QStringLiteral("Shift %1 was not closed: %2")
                                                .arg(shift.id())
                                                .arg(closed.error().toString()));
            return closed;
        }
    }
    for (const WorkstationPtr& ws : snapshot())
        ws->NoActiveShift();
    context_.log(ShiftLogSource, QString::number(shift.id()) + QStringLiteral(" has closed shift!"));
    shift.setOpen(false);
    context_.consoles.UpdateSysTray();
    return {};
}

VariantArray OVWorkstations::Emp(Variant& numOfEmp) const
{
    const std::vector<QString> ids = context_.store->Employees().value_or(std::vector<QString>());
    const int count = static_cast<int>(ids.size());
    numOfEmp = Variant(static_cast<std::int32_t>(count));
    VariantArray list = VariantArray::oneDimensional(0, count);
    *list.at({0}) = Variant(QString());
    for (int i = 1; i <= count; ++i)
        *list.at({i}) = Variant(ids[static_cast<std::size_t>(i - 1)]);
    return list;
}

} // namespace ov
