#pragma once

#include <QString>

#include <cstdint>

namespace ov {

class ConsoleReports;

// The shift the server runs under: the row id of the shift opened or continued
// last, whether a shift is open, and the employee who opened it. The hub, every
// workstation and the money parts read this one value; a change of the open
// flag or of the employee is told to every console at once.
class ShiftState {
public:
    explicit ShiftState(const ConsoleReports& consoles) : consoles_(consoles) {}
    ShiftState(const ShiftState&) = delete;
    ShiftState& operator=(const ShiftState&) = delete;

    // The event log stamps its rows with the id; it stays after a close.
    std::int32_t id() const { return id_; }
    void setId(std::int32_t id) { id_ = id; }

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // The name stays after a close, as the consoles show it until the next shift.
    const QString& employee() const { return employee_; }
    void setEmployee(const QString& name);

    // Sends the open flag or the employee's name to every console.
    void tellOpen() const;
    void tellEmployee() const;

private:
    const ConsoleReports& consoles_;
    std::int32_t id_ = 0;
    bool open_ = false;
    QString employee_;
};

} // namespace ov
