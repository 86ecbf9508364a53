#pragma once

#include <cstdint>
#include <vector>

namespace ov {

// Which code pages to ask for: those installed on the machine, or every one
// the system knows.
enum class CodePageSelection { Installed, Supported };

// Where the list of the machine's code pages comes from, so that tests and
// other platforms can give their own.
class CodePageSource {
public:
    virtual ~CodePageSource() = default;
    // Code page numbers (1252, 1253...), in the order the source reports them.
    virtual std::vector<std::int32_t> codePages(CodePageSelection selection) const = 0;
};

} // namespace ov
