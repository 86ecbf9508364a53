#pragma once

#include "server/host/pages/workers/PageJob.h"
#include "server/host/web/WebResponse.h"

#include <QByteArray>

#include <optional>

namespace ov {

// The job channel between the server and a page's worker process: frames of
// a 4-byte length (big-endian) and that many bytes, one page's job from the
// server on the worker's standard input; back on the worker's standard
// output, frames that start with what they say (Said): the worker is ready
// for pages, it began the page it was sent, or the page's answer (status,
// headers, body).
class PageChannel {
public:
    enum class Said : char { Ready = 'R', Began = 'B', Answer = 'A', Nothing = 0 };

    // What the server reads back at most in one frame: the largest answer a
    // page may give and its headers, with room to spare.
    static constexpr qint64 LargestFrame = qint64(80) << 20;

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
    static QByteArray encodeAnswer(const WebResponse& answer);
    static WebResponsePtr decodeAnswer(const QByteArray& payload);

    // Blocking, for the worker: the whole of `bytes` onto `descriptor`.
    static bool writeAll(int descriptor, const QByteArray& bytes);
};

} // namespace ov
