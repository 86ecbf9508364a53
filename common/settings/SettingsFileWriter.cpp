#include "common/settings/SettingsFileWriter.h"

#include "common/settings/SettingsEncoding.h"
#include "common/settings/SettingsFileMode.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The system's own bound on a chain of symbolic links.
constexpr int MaxLinks = 40;
constexpr mode_t ModeBits = 07777;

// A system error number, 0 when done.
using Error = int;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return fd_; }
    // Closed now, with the close's own error: a write may be reported only then.
    Error close()
    {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The file a symbolic link at the path leads to, through every link of a chain.
QString linkTarget(const QString& path)
{
    QString target = path;
    for (int i = 0; i < MaxLinks; ++i) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target; // a loop: the open names it
}

Error writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        done += written;
    }
    return 0;
}

// The room is set aside first, so that a full disk refuses before a byte changes.
Error rewriteInPlace(int fd, const QByteArray& bytes)
{
    if (!bytes.isEmpty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, bytes.size()) != 0 && errno != EOPNOTSUPP)
        return errno;
    if (const Error error = writeAll(fd, bytes))
        return error;
    if (::ftruncate(fd, bytes.size()) != 0)
        return errno;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The replacement gets the old file's owner, group and mode, less others'
// rights; false when this process may not give them.
bool takeOver(int fd, const struct stat& old)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return false;
    if ((own.st_uid != old.st_uid || own.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, SettingsFileMode::kept(old.st_mode)) == 0;
}

// Others lose their rights before the new text is in the file.
Error restrictInPlace(int fd, const struct stat& old)
{
    if ((old.st_mode & SettingsFileMode::OthersRights) == 0)
        return 0;
    return ::fchmod(fd, SettingsFileMode::kept(old.st_mode)) == 0 ? 0 : errno;
}

void reportRestricted(const QString& path, const struct stat& old)
{
    if ((old.st_mode & SettingsFileMode::OthersRights) != 0)
        SettingsFileMode::reportRestricted(path, old.st_mode & ModeBits, SettingsFileMode::kept(old.st_mode));
}

// The rename is made lasting by the folder's own sync; a folder that cannot be synced still holds it.
void syncFolder(const QByteArray& file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Nothing when the old file's owner or group cannot be given to a replacement.
std::optional<Error> replace(const QByteArray& target, const QByteArray& bytes, const struct stat* old)
{
    QByteArray temporary = target + ".XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.fd() < 0)
        return errno;
    const bool taken = old ? takeOver(file.fd(), *old) : ::fchmod(file.fd(), SettingsFileWriter::NewFileMode) == 0;
    Error error = taken ? writeAll(file.fd(), bytes) : 0;
    if (taken && !error && ::fsync(file.fd()) != 0)
        error = errno;
    if (const Error closed = file.close(); taken && !error)
        error = closed;
    if (taken && !error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (!taken || error) {
        ::unlink(temporary.constData());
        return taken ? std::optional<Error>(error) : std::nullopt;
    }
    syncFolder(target);
    return 0;
}

Expected<void> outcome(const QString& path, Error error)
{
    if (error == 0)
        return {};
    return Unexpected(Failure{SettingsEncoding::FileAccessError, path,
                              u"The settings file "_s + path + u" cannot be written: "_s + qt_error_string(error)});
}

} // namespace

Expected<void> SettingsFileWriter::write(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(linkTarget(path));
    // Opened for writing though a replacement takes its place: what may not
    // write the file may not replace it either.
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno != ENOENT)
        return outcome(path, errno);
    if (fd < 0)
        return outcome(path, replace(target, bytes, nullptr).value_or(EPERM));
    Descriptor current(fd);
    struct stat old {};
    if (::fstat(fd, &old) != 0)
        return outcome(path, errno);
    if (old.st_nlink <= 1)
        if (const std::optional<Error> replaced = replace(target, bytes, &old)) {
            if (*replaced == 0)
                reportRestricted(path, old);
            return outcome(path, *replaced);
        }
    // A file whose rights cannot be restricted keeps its old text: the new one may hold a new access code.
    if (const Error restricted = restrictInPlace(fd, old))
        return outcome(path, restricted);
    reportRestricted(path, old);
    return outcome(path, rewriteInPlace(fd, bytes));
}

} // namespace ov
