#include "common/rpc/FrameCodec.h"

#include "common/rpc/FrameLimits.h"
#include "common/rpc/MessageReader.h"
#include "common/rpc/Protocol.h"

#include <QCborStreamReader>
#include <QtEndian>

#include <cstring>

namespace ov::rpc {

QByteArray FrameCodec::encode(const QCborValue& value)
{
    const QByteArray body = value.toCbor();
    if (body.size() > MaxFrameSize
        || (!FrameLimits::certainlyWithin(value, body.size()) && !FrameLimits::violation(body).isEmpty()))
        return {};
    QByteArray frame(FrameHeaderSize + body.size(), Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(body.size()), frame.data());
    std::memcpy(frame.data() + FrameHeaderSize, body.constData(), static_cast<size_t>(body.size()));
    return frame;
}

FrameCodec::Result FrameCodec::next(QCborValue& out)
{
    return readNext(out, nullptr);
}

FrameCodec::Result FrameCodec::next(QCborValue& out, std::optional<Message>& message)
{
    message.reset();
    return readNext(out, &message);
}

FrameCodec::Result FrameCodec::readNext(QCborValue& out, std::optional<Message>* message)
{
    if (buffered() < FrameHeaderSize)
        return Result::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + consumed_);
    if (length > MaxFrameSize)
        return Result::TooLong;
    if (buffered() < FrameHeaderSize + static_cast<qsizetype>(length))
        return Result::NeedMore;

    // Read in place, without a copy of the body: the value keeps copies of its
    // own strings, and the buffer stays untouched until the frame is read.
    const QByteArray body = QByteArray::fromRawData(buffer_.constData() + consumed_ + FrameHeaderSize, length);
    const Result result = read(body, out, message);
    consumed_ += FrameHeaderSize + length;
    compact();
    return result;
}

FrameCodec::Result FrameCodec::read(const QByteArray& body, QCborValue& out, std::optional<Message>* message)
{
    out = QCborValue();
    problem_.clear();
    if (message && (*message = MessageReader::read(body)))
        return Result::Frame;
    problem_ = FrameLimits::violation(body);
    if (!problem_.isEmpty())
        return Result::OverLimit;
    QCborStreamReader reader(body);
    out = QCborValue::fromCbor(reader);
    // The frame must hold exactly one item: trailing bytes make it bad too.
    if (body.isEmpty() || reader.lastError() != QCborError::NoError || reader.currentOffset() != body.size())
        return Result::BadCbor;
    return Result::Frame;
}

void FrameCodec::compact()
{
    // Drop consumed bytes once they dominate the buffer, so that a long stream of
    // small frames neither copies on every frame nor grows without end.
    if (consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    } else if (consumed_ > buffer_.size() / 2) {
        buffer_.remove(0, consumed_);
        consumed_ = 0;
    }
}

} // namespace ov::rpc
