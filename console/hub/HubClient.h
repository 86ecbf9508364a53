#pragma once

#include "common/automation/Dispatch.h"
#include "common/automation/VariantArray.h"
#include "console/hub/WorkstationClient.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ov::console {

// The console's calls on the server's hub, one method for each member it uses,
// each returning what the console reads of the answer. Without a hub nothing is
// sent and every read comes back empty.
class HubClient {
public:
    // Where the server's web host is reached: its name or address and its port.
    struct ServerAddress {
        QString nameIP;
        QString httpPort;
    };
    // A bill's lines as a two-dimensional array, and how many of its rows are lines.
    struct BillDetails {
        VariantArray lines;
        std::int32_t count = 0;
    };

    explicit HubClient(DispatchPtr hub);

    bool exists() const { return hub_ != nullptr; }

    void ConnectControl(const DispatchPtr& control) const;
    std::optional<bool> isActiveShift() const;
    std::optional<QString> shiftName() const;
    void closeShiftNow() const;
    void getOption(const QString& name) const;
    std::optional<ServerAddress> ServerSettings() const;
    std::optional<QString> WorkstationStatusFieldsXML() const;
    void SetlvFieldSettings(const QString& fieldId, float widthTwips) const;
    std::optional<BillDetails> GetBillDetails(std::int32_t billId) const;

    // The workstation of that name; one that does not exist when the hub has none.
    WorkstationClient Item(const QString& wsName) const;
    // Every workstation in the hub's order; none when the hub cannot be walked.
    std::vector<WorkstationClient> workstations() const;

private:
    DispatchResult call(QLatin1StringView member, Arguments& args, CallKind kind = CallKind::MethodOrGet) const;
    DispatchResult call(QLatin1StringView member, Arguments&& args = {}, CallKind kind = CallKind::MethodOrGet) const;

    DispatchPtr hub_;
};

} // namespace ov::console
