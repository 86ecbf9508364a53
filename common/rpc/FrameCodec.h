#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

namespace ov::rpc {

// Cuts a byte stream into frames (4-byte big-endian length, then one CBOR item)
// and builds frames from values, within the limits of Protocol.h.
class FrameCodec {
public:
    enum class Result {
        NeedMore, // no complete frame buffered yet
        Frame,    // one frame decoded into the out value
        BadCbor,  // a complete frame that is not one valid CBOR item; skipped
        TooLong,  // the announced length is over the limit: the stream is unusable
        OverLimit, // a frame that would hold more than the limits allow; skipped, not read
    };

    // An empty array when the value's encoding is over a limit.
    static QByteArray encode(const QCborValue& value);

    void append(QByteArrayView bytes) { buffer_.append(bytes); }
    Result next(QCborValue& out);
    qsizetype buffered() const { return buffer_.size() - consumed_; }
    // Which limit the last OverLimit frame passed.
    const QString& problem() const { return problem_; }

private:
    void compact();

    Result read(const QByteArray& body, QCborValue& out);

    QByteArray buffer_;
    qsizetype consumed_ = 0;
    QString problem_;
};

} // namespace ov::rpc
