#pragma once

#include <QString>

#include <cstdint>

namespace ov {

// Writes the status documents of the workstations the server holds: the hub,
// which owns the collection. The console reports add them to what they send.
class WorkstationStatusSource {
public:
    static constexpr std::int16_t AllWorkstations = -1;

    virtual ~WorkstationStatusSource() = default;
    // Every workstation in collection order when AllWorkstation is -1, else
    // only the one named (none when no workstation carries the name).
    virtual QString GenerateWSStatusXML(std::int16_t AllWorkstation, const QString& wName = {}) const = 0;
};

} // namespace ov
