#pragma once

namespace ov::test {

// The access code that the test peer's object server asks of its clients.
inline constexpr const char* PeerAccessCode = "peer-access-code";

} // namespace ov::test
