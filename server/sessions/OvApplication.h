#pragma once

#include "common/automation/MemberTable.h"

#include <cstdint>

namespace ov {

// A program of the catalogue, or one open window of a workstation.
class OvApplication : public Dispatchable<OvApplication> {
public:
    static const MemberTable<OvApplication>& members();

    QString ID;
    QString Description;
    std::int32_t hwnd = 0;
    QString Title;
};

} // namespace ov
