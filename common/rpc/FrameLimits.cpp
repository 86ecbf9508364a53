#include "common/rpc/FrameLimits.h"

#include "common/rpc/CborHead.h"
#include "common/rpc/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>

#include <array>
#include <vector>

namespace ov::rpc {
namespace {

// A quick pass over the raw bytes, for the definite-length forms that our own
// encoder writes: true when the body certainly stays within the limits.
// Anything it does not follow (indefinite lengths, tags, byte strings, rare
// simple values, bytes cut short or left over) and any limit reached leave the
// verdict, and its words, to the walk below. For the bytes it accepts it
// counts exactly as that walk does, so "within" here is "within" there.
class ByteScan {
public:
    explicit ByteScan(const QByteArray& body)
        : at_(reinterpret_cast<const uchar*>(body.constData())), end_(at_ + body.size())
    {
    }

    bool certainlyWithin()
    {
        if (!item())
            return false;
        while (depth_ > 0) {
            if (remaining_[depth_ - 1] == 0) {
                --depth_;
                continue;
            }
            --remaining_[depth_ - 1];
            if (!item())
                return false;
        }
        return at_ == end_;
    }

private:
    bool item()
    {
        if (++items_ > MaxItemsPerFrame || at_ == end_)
            return false;
        const uchar* const start = at_;
        const int major = *at_ >> 5;
        const int info = *at_ & 0x1f;
        ++at_;
        if (major == 7)
            return simple(info);
        quint64 argument = 0;
        if (!readHeadArgument(at_, end_, info, argument))
            return false;
        switch (major) {
        case 0: // unsigned and negative integers
        case 1: return true;
        case 3: return text(argument, start);
        case 4: return open(argument);
        case 5: return argument <= static_cast<quint64>(MaxItemsPerArray / 2) && open(2 * argument);
        default: return false; // byte strings and tags
        }
    }

    // false, true, null, undefined and the three floats.
    bool simple(int info)
    {
        static constexpr std::array<qsizetype, 4> floatSizes = {0, 2, 4, 8};
        if (info >= 20 && info <= 23)
            return true;
        if (info < 25 || info > 27)
            return false;
        const qsizetype size = floatSizes[static_cast<std::size_t>(info - 24)];
        if (end_ - at_ < size)
            return false;
        at_ += size;
        return true;
    }

    bool text(quint64 length, const uchar* start)
    {
        if (length > static_cast<quint64>(MaxTextBytesPerFrame - textBytes_)
            || length > static_cast<quint64>(end_ - at_))
            return false;
        at_ += length;
        textBytes_ += at_ - start;
        return textBytes_ <= MaxTextBytesPerFrame;
    }

    bool open(quint64 items)
    {
        if (items > static_cast<quint64>(MaxItemsPerArray) || depth_ >= MaxNestingDepth)
            return false;
        remaining_[static_cast<std::size_t>(depth_++)] = items;
        return true;
    }

    const uchar* at_;
    const uchar* const end_;
    std::array<quint64, MaxNestingDepth> remaining_{}; // items still to come in each open container
    int depth_ = 0;
    qint64 items_ = 0;
    qint64 textBytes_ = 0;
};

class LimitWalk {
public:
    explicit LimitWalk(const QByteArray& body) : reader_(body) {}

    QString run()
    {
        while (problem_.isEmpty() && reader_.lastError() == QCborError::NoError) {
            if (reader_.hasNext())
                visitItem();
            else if (open_.empty())
                break;
            else
                leaveContainer();
        }
        return problem_;
    }

private:
    void visitItem()
    {
        if (++items_ > MaxItemsPerFrame)
            return fail(QStringLiteral("The frame holds more than %1 values").arg(MaxItemsPerFrame));
        if (!open_.empty() && ++open_.back() > MaxItemsPerArray)
            return fail(QStringLiteral("An array holds more than %1 items").arg(MaxItemsPerArray));
        if (reader_.isArray() || reader_.isMap())
            return enterContainer();
        if (reader_.isString())
            return skipText();
        reader_.next();
    }

    void enterContainer()
    {
        if (reader_.isLengthKnown() && declaredItems() > static_cast<quint64>(MaxItemsPerArray))
            return fail(QStringLiteral("An array holds more than %1 items").arg(MaxItemsPerArray));
        if (static_cast<int>(open_.size()) >= MaxNestingDepth)
            return fail(QStringLiteral("Values nested more than %1 deep").arg(MaxNestingDepth));
        if (reader_.enterContainer())
            open_.push_back(0);
    }

    quint64 declaredItems() const
    {
        const quint64 length = reader_.length();
        // A map's keys and values both count; no real length comes near the overflow.
        return reader_.isMap() && length <= static_cast<quint64>(MaxItemsPerArray) ? 2 * length : length;
    }

    void leaveContainer()
    {
        open_.pop_back();
        reader_.leaveContainer();
    }

    // Text costs twice its bytes once read; byte strings (which no value
    // uses) cost their bytes and are bounded by the frame.
    void skipText()
    {
        // A text's declared size is checked before it is read; a text in
        // chunks is counted by the bytes it spans, its chunk headers included.
        const qsizetype declared = reader_.currentStringChunkSize();
        const qint64 start = reader_.currentOffset();
        if (declared > MaxTextBytesPerFrame - textBytes_)
            return failText();
        if (reader_.next())
            textBytes_ += reader_.currentOffset() - start;
        if (textBytes_ > MaxTextBytesPerFrame)
            failText();
    }

    void failText()
    {
        fail(QStringLiteral("The frame holds more than %1 bytes of text").arg(MaxTextBytesPerFrame));
    }

    void fail(const QString& problem) { problem_ = problem; }

    QCborStreamReader reader_;
    std::vector<qint64> open_; // items seen so far in each container being walked
    qint64 items_ = 0;
    qint64 textBytes_ = 0;
    QString problem_;
};

// Counts what the encoding of a value holds, as the walk over its bytes would:
// every value one item, a map's keys too, containers by their elements. An
// encoding we make declares only what the value holds, so the counts agree;
// a tag (which the walk counts differently) makes the count give up.
class TreeCount {
public:
    bool within(const QCborValue& value) { return visit(value, 0) && items_ <= MaxItemsPerFrame; }

    // A map of `pairs` at the top whose values include the given containers.
    bool withinMap(qint64 pairs, std::initializer_list<QCborValue> containers)
    {
        items_ = 1 + 2 * pairs - static_cast<qint64>(containers.size());
        if (2 * pairs > MaxItemsPerArray)
            return false;
        for (const QCborValue& container : containers)
            if (!visit(container, 1))
                return false;
        return items_ <= MaxItemsPerFrame;
    }

private:
    bool visit(const QCborValue& value, int depth)
    {
        ++items_;
        if (items_ > MaxItemsPerFrame)
            return false;
        if (value.isTag())
            return false;
        if (value.isArray())
            return visitArray(value.toArray(), depth);
        if (value.isMap())
            return visitMap(value.toMap(), depth);
        return true;
    }
    bool visitArray(const QCborArray& array, int depth)
    {
        if (depth >= MaxNestingDepth || array.size() > MaxItemsPerArray)
            return false;
        for (const QCborValue& element : array)
            if (!visit(element, depth + 1))
                return false;
        return true;
    }
    bool visitMap(const QCborMap& map, int depth)
    {
        if (depth >= MaxNestingDepth || 2 * map.size() > MaxItemsPerArray)
            return false;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!visit(it.key(), depth + 1) || !visit(it.value(), depth + 1))
                return false;
        return true;
    }

    qint64 items_ = 0;
};

} // namespace

bool FrameLimits::certainlyWithin(const QCborValue& value, qsizetype encodedSize)
{
    // Text takes at least its own bytes of the encoding.
    return encodedSize <= MaxTextBytesPerFrame && TreeCount().within(value);
}

bool FrameLimits::certainlyWithinMap(qint64 pairs, std::initializer_list<QCborValue> containers,
                                     qsizetype encodedSize)
{
    return encodedSize <= MaxTextBytesPerFrame && TreeCount().withinMap(pairs, containers);
}

bool FrameLimits::certainlyWithin(const QByteArray& body)
{
    return ByteScan(body).certainlyWithin();
}

QString FrameLimits::violation(const QByteArray& body)
{
    if (certainlyWithin(body))
        return {};
    return LimitWalk(body).run();
}

} // namespace ov::rpc
