#include "common/rpc/FrameCodec.h"

#include "common/rpc/Protocol.h"

#include <QCborStreamReader>
#include <QtEndian>

namespace ov::rpc {

QByteArray FrameCodec::encode(const QCborValue& value)
{
    const QByteArray body = value.toCbor();
    if (body.size() > MaxFrameSize)
        return {};
    QByteArray frame(FrameHeaderSize, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(body.size()), frame.data());
    frame.append(body);
    return frame;
}

FrameCodec::Result FrameCodec::next(QCborValue& out)
{
    if (buffered() < FrameHeaderSize)
        return Result::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + consumed_);
    if (length > MaxFrameSize)
        return Result::TooLong;
    if (buffered() < FrameHeaderSize + static_cast<qsizetype>(length))
        return Result::NeedMore;

    const QByteArray body = buffer_.mid(consumed_ + FrameHeaderSize, length);
    consumed_ += FrameHeaderSize + length;
    compact();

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
