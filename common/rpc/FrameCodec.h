#pragma once

#include <QByteArray>
#include <QCborValue>

namespace ov::rpc {

// Cuts a byte stream into frames (4-byte big-endian length, then one CBOR item)
// and builds frames from values.
class FrameCodec {
public:
    enum class Result {
        NeedMore, // no complete frame buffered yet
        Frame,    // one frame decoded into the out value
        BadCbor,  // a complete frame that is not one valid CBOR item; skipped
        TooLong,  // the announced length is over the limit: the stream is unusable
    };

    // An empty array when the value's encoding is over the limit.
    static QByteArray encode(const QCborValue& value);

    void append(const QByteArray& bytes) { buffer_.append(bytes); }
    Result next(QCborValue& out);
    qsizetype buffered() const { return buffer_.size() - consumed_; }

private:
    void compact();

    QByteArray buffer_;
    qsizetype consumed_ = 0;
};

} // namespace ov::rpc
