#include "server/host/pages/workers/JobPipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ov {

namespace {

// A write to a pipe whose worker has ended fails with EPIPE: it must not end
// the server. The server ignores the signal once, as the process's own
// standard-input writes did before.
void ignoreBrokenPipes()
{
    static const bool ignored = [] {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        return ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
    }();
    (void)ignored;
}

} // namespace

JobPipe::~JobPipe()
{
    close();
}

bool JobPipe::open()
{
    close();
    ignoreBrokenPipes();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ours_ = ends[1];
    theirs_ = ends[0];
    ::fcntl(ours_, F_SETFL, ::fcntl(ours_, F_GETFL) | O_NONBLOCK);
    return true;
}

void JobPipe::closeTheirs()
{
    if (theirs_ >= 0)
        ::close(theirs_);
    theirs_ = -1;
}

void JobPipe::close()
{
    closeTheirs();
    if (ours_ >= 0)
        ::close(ours_);
    ours_ = -1;
    waiting_.clear();
    written_ = 0;
    sent_ = broken_ = false;
}

bool JobPipe::send(const QByteArray& frame)
{
    waiting_ = frame;
    written_ = 0;
    sent_ = true;
    return writeOn();
}

bool JobPipe::writeOn()
{
    while (written_ < waiting_.size() && !broken_ && ours_ >= 0) {
        const ssize_t wrote = ::write(ours_, waiting_.constData() + written_, std::size_t(waiting_.size() - written_));
        if (wrote > 0) {
            written_ += wrote;
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // EPIPE: the worker is gone, and its end is told by its process.
        broken_ = true;
    }
    if (written_ == waiting_.size()) {
        // Wholly in the pipe: the bytes are the pipe's to hold now.
        waiting_.clear();
        written_ = 0;
    }
    return false;
}

bool JobPipe::taken() const
{
    if (ours_ < 0 || !sent_ || broken_ || !waiting_.isEmpty())
        return false;
    int unread = 0;
    return ::ioctl(ours_, FIONREAD, &unread) == 0 && unread == 0;
}

} // namespace ov
