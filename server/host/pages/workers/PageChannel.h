#pragma once

#include "server/host/pages/workers/PageJob.h"
#include "server/host/web/WebResponse.h"

#include <QByteArray>

#include <optional>

namespace ov {

// The job channel between the server and a page's worker process: frames of
// a 4-byte length (big-endian) and that many bytes, one page's job from the
// server on the worker's job pipe (JobPipe); back on the worker's answer
// channel, frames that start with what they say (Said): the worker is ready
// for pages, the page's answer (status, headers and the body's length), or a
// piece of its body. A body goes in
// pieces of at most PieceBytes, so that the server holds no more of it than
// its client is ready to take.
class PageChannel {
public:
    enum class Said : char { Ready = 'R', Answer = 'A', Piece = 'P', Nothing = 0 };

    static constexpr qsizetype PieceBytes = 64 * 1024;
    // What the server reads back at most in one frame: the headers a page
    // may set, with room to spare.
    static constexpr qint64 LargestFrame = qint64(16) << 20;

    static QByteArray frame(const QByteArray& payload);
    // Takes one whole frame off the front of `buffer`; nothing while it is
    // not all there; `tooLarge` when its length passes `largest`.
    static std::optional<QByteArray> takeFrame(QByteArray& buffer, qint64 largest, bool& tooLarge);

    static QByteArray encodeJob(const PageJob& job);
    // The job as the worker runs it; `published` and `host` are the worker's own.
    static PageJob decodeJob(const QByteArray& payload);
    // A frame back to the server saying `what`, which carries nothing more.
    static QByteArray notice(Said what);
    // What a frame back to the server says.
    static Said said(const QByteArray& payload);
    // The answer's status, headers and the length of its body, which follows in pieces.
    static QByteArray encodeAnswer(const WebResponse& answer);
    static WebResponsePtr decodeAnswer(const QByteArray& payload, qint64& bodyLength);
    // The frame of the piece of `body` that starts at `from`.
    static QByteArray pieceFrame(const QByteArray& body, qsizetype from);
    static QByteArray pieceOf(const QByteArray& payload) { return payload.mid(1); }

    // Blocking, for the worker: the whole of `bytes` onto `descriptor`.
    static bool writeAll(int descriptor, const QByteArray& bytes);
    // Blocking, for the worker: the answer's frame, then its body's pieces.
    static bool writeAnswer(int descriptor, const WebResponse& answer);
};

} // namespace ov
