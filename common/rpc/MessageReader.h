#pragma once

#include "common/rpc/Message.h"

#include <QByteArray>

#include <optional>

namespace ov::rpc {

// Reads a frame's body straight into a Message, without a value tree of the
// whole frame, for the form that peers of this protocol write: a map with text
// keys, definite lengths, ASCII texts, 64-bit integers, doubles and singles,
// within the limits. It answers only where reading the value and
// Message::fromCbor would give the very same message; for anything else (other
// forms, a malformed message, a frame past a limit) it gives nothing and the
// caller takes that general way, which also says what is wrong.
class MessageReader {
public:
    static std::optional<Message> read(const QByteArray& body);
};

} // namespace ov::rpc
