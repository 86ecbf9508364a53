#pragma once

#include "server/host/web/WebLimits.h"
#include "server/host/web/WebRequest.h"

#include <QByteArray>

namespace ov {

// Reads HTTP/1.1 (and 1.0) requests from the bytes of one connection as they
// come, one request at a time, within the limits: what is malformed or too
// large fails at once with the status that answers it, without waiting for
// the rest. Lines end in CR LF or LF alone.
class WebRequestReader {
public:
    enum class Progress {
        Waiting,  // nothing of a request yet
        Head,     // the request line and headers are coming
        Body,     // the body is coming
        Complete, // a whole request is in: take it with next()
        Failed,   // answer failure() and close
    };

    struct Request {
        QString method;
        QByteArray target;
        WebRequest::HeaderList headers;
        QByteArray body;
        bool keepAlive = true;
    };

    // A chunk-size line (size and extensions) longer than this is refused.
    static constexpr int MaxChunkLineBytes = 1024;

    explicit WebRequestReader(const WebLimits& limits);

    // Adds what came from the client and reads as far as it goes.
    Progress take(const QByteArray& bytes);
    Progress progress() const { return progress_; }
    int failure() const { return failure_; }
    // After Complete: the request. The reader then goes on with what came after it.
    Request next();
    // The bytes of the body under way that are in or announced (its length,
    // or the chunks so far and the current one's size).
    qint64 bodyBytesAnnounced() const;
    // Bytes taken and not yet read into a request.
    bool hasUnread() const { return !buffer_.isEmpty(); }

private:
    enum class Stage { Head, LengthBody, ChunkSize, ChunkData, Trailer };

    Progress read();
    Progress readHead();
    bool skipEmptyLines();
    Progress endHead(qsizetype headEnd, qsizetype consumed);
    bool readRequestLine(const QByteArray& line);
    bool readHeaderLine(const QByteArray& line);
    bool readFraming();
    Progress readLengthBody();
    Progress readChunkSize();
    Progress readChunkData();
    Progress readTrailer();
    Progress fail(int status);
    Progress complete();

    WebLimits limits_;
    QByteArray buffer_;
    Stage stage_ = Stage::Head;
    Progress progress_ = Progress::Waiting;
    int failure_ = 0;
    // Head: how far the bytes were checked, where the current line began, lines seen.
    qsizetype scanned_ = 0;
    qsizetype lineStart_ = 0;
    int lines_ = 0;
    int minorVersion_ = 1;
    qint64 remaining_ = 0; // of the declared body, or of the current chunk
    Request request_;
};

} // namespace ov
