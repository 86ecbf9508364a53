#include "common/settings/ProcessLockFile.h"

#include "common/settings/FileKind.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// Readable by anyone: the console and the operator read the holder's id.
constexpr mode_t FileMode = 0644;

struct flock wholeFile()
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however long the file grows
    return lock;
}

// Never through a link, never blocking on a pipe: the file is opened as the
// file at the path or not at all, and only a regular file serves.
constexpr int OpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

bool isRegular(int descriptor)
{
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// What stands at the path when it is something other than a regular file.
std::optional<QString> otherThanRegular(const QByteArray& name)
{
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    return fileKindOf(info.st_mode);
}

} // namespace

ProcessLockFile::ProcessLockFile(QString path) : path_(std::move(path)) {}

ProcessLockFile::~ProcessLockFile()
{
    if (descriptor_ < 0)
        return;
    // Removed while still locked: a start that opened it meanwhile finds it gone from the path.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(descriptor_);
}

ProcessLockFile::Outcome ProcessLockFile::take()
{
    if (descriptor_ >= 0)
        return Outcome::Taken;
    failure_.clear();
    const QByteArray name = QFile::encodeName(path_);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // As root the server would write its id through a link into any file,
        // the database included, or make the file a dangling link names.
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | OpenFlags, FileMode);
        if (descriptor < 0) {
            const int error = errno;
            if (const std::optional<QString> kind = otherThanRegular(name))
                return notRegular(*kind);
            return fail(u"cannot be opened"_s, error);
        }
        if (!isRegular(descriptor)) {
            ::close(descriptor);
            return notRegular(otherThanRegular(name).value_or(u"no regular file"_s));
        }
        struct flock lock = wholeFile();
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            ::close(descriptor);
            if (error == EAGAIN || error == EACCES)
                return Outcome::HeldElsewhere;
            return fail(u"cannot be locked"_s, error);
        }
        if (!stillAtPath(descriptor)) {
            ::close(descriptor);
            continue;
        }
        if (const int error = writeProcessId(descriptor); error != 0) {
            ::close(descriptor);
            return fail(u"cannot be written"_s, error);
        }
        descriptor_ = descriptor;
        return Outcome::Taken;
    }
    return fail(u"is removed each time it is taken"_s, 0);
}

bool ProcessLockFile::isHeld(const QString& path)
{
    // A pipe at the path would block a plain open until someone writes to it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | OpenFlags);
    if (descriptor < 0)
        return false;
    if (!isRegular(descriptor)) {
        ::close(descriptor);
        return false; // no server takes it
    }
    struct flock lock = wholeFile();
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

ProcessLockFile::Outcome ProcessLockFile::fail(const QString& what, int error)
{
    failure_ = u"The lock file "_s + path_ + u' ' + what;
    if (error != 0)
        failure_ += u": "_s + qt_error_string(error);
    return Outcome::Failed;
}

ProcessLockFile::Outcome ProcessLockFile::notRegular(const QString& kind)
{
    failure_ = u"The lock file "_s + path_ + u" is "_s + kind + u", not a regular file"_s;
    return Outcome::Failed;
}

int ProcessLockFile::writeProcessId(int descriptor)
{
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Written over what the last holder left, then cut to its length: an old
    // file's block is reused, so a full disk still takes the id.
    const ssize_t written = ::pwrite(descriptor, text.constData(), static_cast<size_t>(text.size()), 0);
    if (written < 0)
        return errno;
    if (written != text.size())
        return ENOSPC;
    return ::ftruncate(descriptor, text.size()) == 0 ? 0 : errno;
}

bool ProcessLockFile::stillAtPath(int descriptor) const
{
    struct stat opened {};
    struct stat atPath {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(QFile::encodeName(path_).constData(), &atPath) == 0
           && opened.st_dev == atPath.st_dev && opened.st_ino == atPath.st_ino;
}

} // namespace ov
