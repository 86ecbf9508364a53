#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>

namespace ov::rpc {

struct Message;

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
    // The same, but a frame that holds a message in the form that peers write
    // is read straight into `message` (and `out` stays undefined); any other
    // frame comes as a value in `out`, `message` empty, for Message::fromCbor.
    Result next(QCborValue& out, std::optional<Message>& message);
    qsizetype buffered() const { return buffer_.size() - consumed_; }
    // Which limit the last OverLimit frame passed.
    const QString& problem() const { return problem_; }

private:
    void compact();

    Result read(const QByteArray& body, QCborValue& out, std::optional<Message>* message);
    Result readNext(QCborValue& out, std::optional<Message>* message);

    QByteArray buffer_;
    qsizetype consumed_ = 0;
    QString problem_;
};

} // namespace ov::rpc
