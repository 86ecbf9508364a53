#pragma once

#include <QString>

namespace ov::rpc {

// Whether a code that a client presents is the expected one. Compared in
// constant time, so the time taken tells nothing of how much matched; an
// empty expected code never matches.
bool accessCodeMatches(const QString& expected, const QString& given);

} // namespace ov::rpc
