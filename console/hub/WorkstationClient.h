#pragma once

#include "common/automation/Dispatch.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov::console {

// The console's calls on one workstation of the server's hub. Each read or
// call is a request of its own; one that fails, or that finds no workstation,
// comes back empty and changes nothing.
class WorkstationClient {
public:
    explicit WorkstationClient(DispatchPtr workstation = {});

    bool exists() const { return workstation_ != nullptr; }
    const DispatchPtr& object() const { return workstation_; }

    std::optional<QString> wsName() const;
    std::optional<std::int32_t> wsState() const;
    std::optional<std::int16_t> wsVirtual() const;
    // The session bill the workstation holds; none without a session so far.
    DispatchPtr currBill() const;
    // Asks the client for a fresh list of its windows; the answer arrives later.
    void GetOpenApplications() const;
    // One of the operator's commands (logoff, enable, clean-up, ...), with its
    // argument when it takes one.
    void runCommand(QLatin1StringView member, std::optional<std::int16_t> argument) const;

private:
    DispatchResult read(QLatin1StringView member) const;

    DispatchPtr workstation_;
};

} // namespace ov::console
