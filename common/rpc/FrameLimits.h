#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <initializer_list>

namespace ov::rpc {

// Checks what one frame's CBOR would hold once read, before anything of it is
// built: a few bytes can declare millions of nested values, and each of those
// costs a hundred times its bytes in memory. Walks the bytes with a stream
// reader, so the check itself holds nothing but a counter per open container.
class FrameLimits {
public:
    // Empty when the body stays within the limits of Protocol.h (or is not
    // valid CBOR, which the caller finds out when it reads it); otherwise what
    // it exceeds.
    static QString violation(const QByteArray& body);
    // True when a quick pass over the bytes settles that the body is one CBOR
    // item in definite-length forms within the limits; false leaves it to violation().
    static bool certainlyWithin(const QByteArray& body);

    // True when a value that we encode ourselves into `encodedSize` bytes is
    // certainly within the limits, found from the value without reading its
    // encoding again (the texts of a status document are large); false when
    // only the walk over the bytes can tell.
    static bool certainlyWithin(const QCborValue& value, qsizetype encodedSize);
    // The same for a map of `pairs` whose values are scalars but for the
    // given values, which the count visits one level down.
    static bool certainlyWithinMap(qint64 pairs, std::initializer_list<QCborValue> values, qsizetype encodedSize);
};

} // namespace ov::rpc
