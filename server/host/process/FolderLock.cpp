/*
 * Locks a folder by opening it and placing an exclusive flock on the descriptor, which is kept
 * open for as long as the object lives; closing it drops the lock.
 */
#include "server/host/process/FolderLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

FolderLock::FolderLock(QString folder) : folder_(std::move(folder)) {}

FolderLock::~FolderLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

ProcessLockFile::Outcome FolderLock::take()
{
    // A second flock through a new descriptor would collide with our own lock and report
    // HeldElsewhere.
    if (descriptor_ >= 0)
        return ProcessLockFile::Outcome::Taken;
    failure_.clear();
    const int descriptor = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = errno;
    if (descriptor >= 0) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            descriptor_ = descriptor;
            return ProcessLockFile::Outcome::Taken;
        }
        // Saved before close, which may overwrite errno.
        error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return ProcessLockFile::Outcome::HeldElsewhere;
    }
    failure_ = u"The folder "_s + folder_ + u" cannot be locked: "_s + qt_error_string(error);
    return ProcessLockFile::Outcome::Failed;
}

} // namespace ov
