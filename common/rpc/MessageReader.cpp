/*
 * Decodes a CBOR body in one forward pass over its bytes into MessageFields, from which
 * Message::fromFields builds the message. The reading methods share one cursor, at_, and each one
 * that succeeds leaves it just behind the item it took. Values of the outer map that are text go
 * to the fields as views, while the others become QCborValues through item, which recurses through
 * array and map. The first item that is not accepted ends the pass: its nullopt or false travels
 * up to read, which then returns no message.
 */
#include "common/rpc/MessageReader.h"

#include "common/rpc/CborHead.h"
#include "common/rpc/FrameLimits.h"
#include "common/rpc/MessageFields.h"

#include <QCborArray>
#include <QCborMap>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace ov::rpc {
namespace {

// CBOR integers carry a 64-bit unsigned argument, of which only the lower half of the range fits a
// qint64.
constexpr quint64 LargestInteger = static_cast<quint64>(std::numeric_limits<qint64>::max());

// Reads items of the accepted forms one after another; nullopt (and nothing
// more read) at the first item of any other form.
class ItemReader {
public:
    // Copies nothing: the body must outlive the reader and the views that text returns.
    explicit ItemReader(const QByteArray& body)
        : at_(reinterpret_cast<const uchar*>(body.constData())), end_(at_ + body.size())
    {
    }

    bool atEnd() const { return at_ == end_; }

    // The pairs of the map that the body holds, handed to `fields`.
    bool readMessage(MessageFields& fields)
    {
        quint64 pairs = 0;
        if (!head(MapMajor, pairs))
            return false;
        // The count needs no check against the body's size, since nothing is reserved for it: a
        // count that is too large fails at the first missing key.
        for (quint64 i = 0; i < pairs; ++i) {
            const std::optional<QLatin1StringView> key = text();
            if (!key)
                return false;
            if (peekMajor() == TextMajor) {
                const std::optional<QLatin1StringView> value = text();
                if (!value)
                    return false;
                fields.offerText(*key, *value);
                continue;
            }
            std::optional<QCborValue> value = item();
            if (!value)
                return false;
            fields.offer(*key, std::move(*value));
        }
        return true;
    }

private:
    static constexpr int UnsignedMajor = 0;
    static constexpr int NegativeMajor = 1;
    static constexpr int TextMajor = 3;
    static constexpr int ArrayMajor = 4;
    static constexpr int MapMajor = 5;
    static constexpr int SimpleMajor = 7;

    // The top three bits of an item's first byte are its major type: 0x63 >> 5 is 3, a text. At
    // the end, -1 matches no type, so head and item fail without touching a byte.
    int peekMajor() const { return at_ == end_ ? -1 : *at_ >> 5; }

    // The head of an item of the given major type, with a definite argument.
    bool head(int major, quint64& argument)
    {
        if (peekMajor() != major)
            return false;
        // The low five bits hold the argument or say how many bytes after this one do; for 0x63
        // they are 3, the text's length.
        const int info = *at_ & 0x1f;
        ++at_;
        return readHeadArgument(at_, end_, info, argument);
    }

    std::optional<QLatin1StringView> text()
    {
        quint64 length = 0;
        // Compared with the bytes left rather than by adding to at_, which could overflow for a
        // huge length.
        if (!head(TextMajor, length) || length > static_cast<quint64>(end_ - at_))
            return std::nullopt;
        const char* const start = reinterpret_cast<const char*>(at_);
        for (quint64 i = 0; i < length; ++i)
            if (at_[i] >= 0x80)
                return std::nullopt; // UTF-8 beyond ASCII is for the reader that checks it
        at_ += length;
        return QLatin1StringView(start, static_cast<qsizetype>(length));
    }

    // Recurses through array and map without counting depth, so it relies on read having checked
    // the limits first.
    std::optional<QCborValue> item()
    {
        quint64 argument = 0;
        switch (peekMajor()) {
        case UnsignedMajor:
            if (head(UnsignedMajor, argument) && argument <= LargestInteger)
                return QCborValue(static_cast<qint64>(argument));
            return std::nullopt;
        case NegativeMajor:
            // CBOR stores a negative number n as -1 - n: argument 0 is -1 and 4 is -5. The largest
            // argument let through gives exactly the smallest qint64, so the subtraction cannot
            // overflow.
            if (head(NegativeMajor, argument) && argument <= LargestInteger)
                return QCborValue(-1 - static_cast<qint64>(argument));
            return std::nullopt;
        case TextMajor:
            if (const std::optional<QLatin1StringView> value = text())
                return QCborValue(*value);
            return std::nullopt;
        case ArrayMajor: return array();
        case MapMajor: return map();
        case SimpleMajor: return simple();
        default: return std::nullopt; // byte strings, tags
        }
    }

    std::optional<QCborValue> array()
    {
        quint64 count = 0;
        // An element takes at least one byte, so a count above the bytes left can be refused
        // before any element is built.
        if (!head(ArrayMajor, count) || count > static_cast<quint64>(end_ - at_))
            return std::nullopt;
        QCborArray array;
        for (quint64 i = 0; i < count; ++i) {
            std::optional<QCborValue> element = item();
            if (!element)
                return std::nullopt;
            array.append(std::move(*element));
        }
        return QCborValue(std::move(array));
    }

    // A map inside a value (an object reference): text or integer keys, each once.
    std::optional<QCborValue> map()
    {
        quint64 pairs = 0;
        if (!head(MapMajor, pairs) || pairs > static_cast<quint64>(end_ - at_))
            return std::nullopt;
        QCborMap map;
        for (quint64 i = 0; i < pairs; ++i) {
            const int keyMajor = peekMajor();
            std::optional<QCborValue> key =
                keyMajor == TextMajor || keyMajor == UnsignedMajor || keyMajor == NegativeMajor ? item() : std::nullopt;
            // A key given twice stays twice in the value the general way reads.
            if (!key || map.contains(*key))
                return std::nullopt;
            std::optional<QCborValue> value = item();
            if (!value)
                return std::nullopt;
            map.insert(*key, std::move(*value));
        }
        return QCborValue(std::move(map));
    }

    std::optional<QCborValue> simple()
    {
        // Needs a byte at at_, which item has made sure of. It does not go through head, because
        // what follows 26 or 27 is the bit pattern of a float or double, not an integer argument.
        const int info = *at_ & 0x1f;
        ++at_;
        quint64 bits = 0;
        switch (info) {
        case 20: return QCborValue(false);
        case 21: return QCborValue(true);
        case 22: return QCborValue(nullptr);
        case 23: return QCborValue(QCborValue::Undefined);
        case 26:
            if (!readBigEndian(at_, end_, 4, bits))
                return std::nullopt;
            // Widening a single to a double is exact, so no digits change here.
            return QCborValue(static_cast<double>(asFloat(static_cast<quint32>(bits))));
        case 27:
            if (!readBigEndian(at_, end_, 8, bits))
                return std::nullopt;
            return QCborValue(asDouble(bits));
        default: return std::nullopt; // half floats and other simple values
        }
    }

    static float asFloat(quint32 bits)
    {
        // Copies the bits instead of converting the number: 0x3f800000 becomes 1.0, where a cast
        // would give 1065353216.
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static double asDouble(quint64 bits)
    {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Must stay declared before end_, whose initializer reads it.
    const uchar* at_;
    const uchar* const end_;
};

} // namespace

std::optional<Message> MessageReader::read(const QByteArray& body)
{
    // The limits first: past this, nesting is bounded and every length fits the body.
    if (!FrameLimits::certainlyWithin(body))
        return std::nullopt;
    ItemReader reader(body);
    MessageFields fields;
    // Bytes left over after the outer map refuse the whole body. Fields filled before a failure
    // are simply dropped with the local object.
    if (!reader.readMessage(fields) || !reader.atEnd())
        return std::nullopt;
    // The text is discarded; a caller learns only that there is no message.
    QString problem;
    return Message::fromFields(fields, &problem);
}

} // namespace ov::rpc
