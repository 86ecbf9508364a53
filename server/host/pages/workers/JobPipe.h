#pragma once

#include <QByteArray>

namespace ov {

// The job channel to one page's worker process, as the server holds it: a
// pipe whose reading end the worker is given. A job goes straight into the
// pipe from the loop, as much of it as the pipe takes; the rest waits here
// and goes on each time the pipe has room (writeOn()), so a job larger than
// the pipe still goes whole. Whether the worker took the last job is told by
// the pipe itself, even once the worker has ended: a job it took is wholly
// written and wholly read, and what it did not read stays in the pipe.
class JobPipe {
public:
    JobPipe() = default;
    JobPipe(const JobPipe&) = delete;
    JobPipe& operator=(const JobPipe&) = delete;
    ~JobPipe();

    // A new pipe (the old one closed); false when the system gives none.
    bool open();
    // The worker's end, to be placed in its process; closed here once it started.
    int theirs() const { return theirs_; }
    void closeTheirs();
    // The server's end, written without waiting.
    int ours() const { return ours_; }
    void close();

    // Sends `frame`; true when some of it waits for room in the pipe.
    bool send(const QByteArray& frame);
    // Writes on what waits; true when some of it still waits.
    bool writeOn();
    // Whether the worker read the whole of the last frame sent.
    bool taken() const;

private:
    int ours_ = -1;
    int theirs_ = -1;
    // What of the last frame is not in the pipe yet.
    QByteArray waiting_;
    qsizetype written_ = 0;
    bool sent_ = false;
    // The reading end is gone (the worker ended): nothing more goes.
    bool broken_ = false;
};

} // namespace ov
