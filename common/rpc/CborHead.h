#pragma once

#include <QtGlobal>

namespace ov::rpc {

// Reading raw CBOR bytes at `at`, never past `end`; each read moves `at` on
// past what it took and answers false when the bytes are cut short.

// `size` bytes as one big-endian number.
inline bool readBigEndian(const uchar*& at, const uchar* end, qsizetype size, quint64& value)
{
    if (end - at < size)
        return false;
    value = 0;
    for (qsizetype i = 0; i < size; ++i)
        value = (value << 8) | *at++;
    return true;
}

// The argument of a head whose first byte, already taken, carried `info` in
// its low five bits. Only definite forms: reserved values and indefinite
// lengths answer false.
inline bool readHeadArgument(const uchar*& at, const uchar* end, int info, quint64& argument)
{
    if (info < 24) {
        argument = static_cast<quint64>(info);
        return true;
    }
    return info <= 27 && readBigEndian(at, end, qsizetype(1) << (info - 24), argument);
}

} // namespace ov::rpc
