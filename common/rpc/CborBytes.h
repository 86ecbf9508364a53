#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QStringView>

namespace ov::rpc {

// Appends CBOR straight to a byte array, in exactly the bytes that
// QCborValue::toCbor writes for the same values (shortest integer heads,
// definite lengths, doubles as eight bytes), without building a value tree or
// going through a stream writer.
class CborBytes {
public:
    explicit CborBytes(QByteArray& out) : out_(out) {}

    void integer(qint64 value);
    void text(QStringView value);
    void text(QLatin1StringView value);
    void mapHead(qsizetype pairs) { head(MapMajor, static_cast<quint64>(pairs)); }
    void value(const QCborValue& value);
    void array(const QCborArray& array);

private:
    static constexpr int UnsignedMajor = 0;
    static constexpr int NegativeMajor = 1;
    static constexpr int TextMajor = 3;
    static constexpr int ArrayMajor = 4;
    static constexpr int MapMajor = 5;

    void head(int major, quint64 argument);
    void map(const QCborMap& map);
    void floating(double value);

    QByteArray& out_;
};

} // namespace ov::rpc
