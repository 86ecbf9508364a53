/*
 * Writes CBOR by appending to the caller's byte array. Integers, arrays and maps start with a head
 * that packs a major type with a number or a count, and value picks the form by type, recursing
 * through array and map so that nested items come out in reading order. Nothing closes a map, so a
 * caller of mapHead has to write exactly that many keys and values after it.
 */
#include "common/rpc/CborBytes.h"

#include "common/rpc/CborText.h"

#include <QCborArray>
#include <QCborMap>
#include <QtEndian>

#include <cstring>

namespace ov::rpc {
namespace {

constexpr quint8 FalseByte = 0xf4;
constexpr quint8 TrueByte = 0xf5;
constexpr quint8 NullByte = 0xf6;
constexpr quint8 DoubleByte = 0xfb;

template <class T>
void appendBigEndian(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

// The top three bits of the first byte hold the major type, the low five either the argument
// itself or 24 to 27 for one, two, four or eight bytes that follow. A text of 500 bytes gets 79 01
// f4: 3 << 5 is 0x60, plus 25, then 500 in two bytes.
void CborBytes::head(int major, quint64 argument)
{
    const auto type = static_cast<char>(major << 5);
    if (argument < 24) {
        out_.append(static_cast<char>(type | static_cast<char>(argument)));
    } else if (argument <= 0xff) {
        out_.append(static_cast<char>(type | 24));
        out_.append(static_cast<char>(argument));
    } else if (argument <= 0xffff) {
        out_.append(static_cast<char>(type | 25));
        appendBigEndian(out_, static_cast<quint16>(argument));
    } else if (argument <= 0xffffffffULL) {
        out_.append(static_cast<char>(type | 26));
        appendBigEndian(out_, static_cast<quint32>(argument));
    } else {
        out_.append(static_cast<char>(type | 27));
        appendBigEndian(out_, argument);
    }
}

void CborBytes::integer(qint64 value)
{
    // CBOR keeps a negative n as -1 - n, so -500 goes out as 499, in bytes 39 01 f3. The
    // subtraction cannot overflow, even for the smallest qint64.
    if (value >= 0)
        head(UnsignedMajor, static_cast<quint64>(value));
    else
        head(NegativeMajor, static_cast<quint64>(-1 - value));
}

void CborBytes::text(QLatin1StringView value)
{
    // Only plain ASCII names pass here (the protocol's keys and ops).
    head(TextMajor, static_cast<quint64>(value.size()));
    out_.append(value.data(), value.size());
}

void CborBytes::text(QStringView value)
{
    // The head counts UTF-8 bytes, not UTF-16 units, so the text is encoded before its length is
    // written.
    const QByteArray utf8 = CborText::utf8(value);
    head(TextMajor, static_cast<quint64>(utf8.size()));
    out_.append(utf8);
}

void CborBytes::floating(double value)
{
    // The bit pattern is copied unchanged, so 1.0 becomes fb 3f f0 and six zero bytes.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out_.append(static_cast<char>(DoubleByte));
    appendBigEndian(out_, bits);
}

void CborBytes::array(const QCborArray& array)
{
    head(ArrayMajor, static_cast<quint64>(array.size()));
    for (const QCborValue& element : array)
        value(element);
}

void CborBytes::map(const QCborMap& map)
{
    mapHead(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        value(it.key());
        value(it.value());
    }
}

void CborBytes::value(const QCborValue& value)
{
    switch (value.type()) {
    case QCborValue::Integer: return integer(value.toInteger());
    case QCborValue::Double: return floating(value.toDouble());
    case QCborValue::String:
        // The value writes the bytes it keeps, without a wide copy of a long text.
        out_.append(value.toCbor());
        return;
    case QCborValue::Array: return array(value.toArray());
    case QCborValue::Map: return map(value.toMap());
    case QCborValue::False: out_.append(static_cast<char>(FalseByte)); return;
    case QCborValue::True: out_.append(static_cast<char>(TrueByte)); return;
    case QCborValue::Null: out_.append(static_cast<char>(NullByte)); return;
    default: out_.append(value.toCbor()); return; // what no message of ours holds: tags, bytes, simple values
    }
}

} // namespace ov::rpc
