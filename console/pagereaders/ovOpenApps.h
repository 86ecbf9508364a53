#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads an application running on a workstation ("AppRecord").
class ovOpenApps : public PageReader<ovOpenApps> {
public:
    static const MemberTable<ovOpenApps>& members();
    static const ReaderLayout& layout();

    std::int32_t appHwnd = 0;
    QString appName;
    QString wsName;
};

} // namespace ov::console
