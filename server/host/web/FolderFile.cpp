#include "server/host/web/FolderFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr mode_t NewFileRights = 0666; // less the umask, as any program's new file
constexpr int TemporaryTries = 8;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

Unexpected<QString> failure(const QString& path, const QString& why)
{
    return Unexpected<QString>(path + u": "_s + why);
}

QString systemError(int error)
{
    // A link met on the way down is one put there after the path was resolved.
    if (error == ELOOP)
        return u"a link took the place of a folder or the file while it was opened"_s;
    return qt_error_string(error);
}

// The folder holding `relative` (a path below the root without links), opened
// level by level from the root, none of them through a link.
Descriptor openFolderOf(const QString& root, const QString& relative)
{
    constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor folder(::open(QFile::encodeName(root).constData(), FolderFlags));
    QStringList levels = relative.split(u'/');
    levels.removeLast();
    for (const QString& level : levels) {
        if (!folder.valid())
            break;
        folder = Descriptor(::openat(folder.fd(), QFile::encodeName(level).constData(), FolderFlags));
    }
    return folder;
}

QString lastLevel(const QString& relative)
{
    return relative.section(u'/', -1);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        done += written;
    }
    return true;
}

// A new file beside the one it will replace, never one that was there.
Descriptor createTemporary(int folder, const QString& name, QByteArray& temporary)
{
    for (int i = 0; i < TemporaryTries; ++i) {
        temporary = QFile::encodeName(u"."_s + name + u'.')
            + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        Descriptor file(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 NewFileRights));
        if (file.valid() || errno != EEXIST)
            return file;
    }
    return Descriptor();
}

} // namespace

FolderFile::FolderFile(const QString& folder) : folder_(QFileInfo(folder).canonicalFilePath()) {}

bool FolderFile::holds(const QString& real) const
{
    return !folder_.isEmpty() && real.startsWith(folder_ + u'/');
}

Expected<QString, QString> FolderFile::resolve(const QString& path) const
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return failure(path, u"there is no such file"_s);
    if (!holds(real))
        return failure(path, u"it lies outside the folder "_s + folder_);
    return real;
}

Expected<QByteArray, QString> FolderFile::read(const QString& path) const
{
    const auto real = resolve(path);
    if (!real)
        return Unexpected(real.error());
    const QString relative = real->mid(folder_.size() + 1);
    const Descriptor folder = openFolderOf(folder_, relative);
    const Descriptor file(folder.valid()
                              ? ::openat(folder.fd(), QFile::encodeName(lastLevel(relative)).constData(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                              : -1);
    if (!file.valid())
        return failure(path, systemError(errno));
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0)
        return failure(path, systemError(errno));
    if (!S_ISREG(status.st_mode))
        return failure(path, u"it is not a regular file"_s);
    QFile reader;
    if (!reader.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return failure(path, reader.errorString());
    const QByteArray bytes = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        return failure(path, reader.errorString());
    return bytes;
}

Expected<QString, QString> FolderFile::placeOf(const QString& path) const
{
    const QFileInfo asked(path);
    const QString name = asked.fileName();
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return failure(path, u"it names no file"_s);
    const QString parent = QFileInfo(asked.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return failure(path, u"its folder does not exist"_s);
    if (parent != folder_ && !holds(parent))
        return failure(path, u"it lies outside the folder "_s + folder_);
    QString place = parent + u'/' + name;
    if (QFileInfo(place).isSymLink()) {
        place = QFileInfo(place).canonicalFilePath();
        if (place.isEmpty())
            return failure(path, u"it is a link that leads to no file"_s);
        if (!holds(place))
            return failure(path, u"it is a link that leads outside the folder "_s + folder_);
    }
    if (QFileInfo(place).isDir())
        return failure(path, u"it is a folder"_s);
    return place.mid(folder_.size() + 1);
}

Expected<void, QString> FolderFile::write(const QString& path, const QByteArray& bytes) const
{
    const auto relative = placeOf(path);
    if (!relative)
        return Unexpected(relative.error());
    const Descriptor folder = openFolderOf(folder_, *relative);
    if (!folder.valid())
        return failure(path, systemError(errno));
    const QString name = lastLevel(*relative);
    const QByteArray encoded = QFile::encodeName(name);
    struct stat old {};
    const bool existed = ::fstatat(folder.fd(), encoded.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return failure(path, S_ISLNK(old.st_mode) ? systemError(ELOOP) : u"it is not a regular file"_s);
    QByteArray temporary;
    Descriptor file = createTemporary(folder.fd(), name, temporary);
    if (!file.valid())
        return failure(path, systemError(errno));
    bool done = (!existed || ::fchmod(file.fd(), old.st_mode & 07777) == 0) && writeAll(file.fd(), bytes)
        && ::fsync(file.fd()) == 0;
    int error = errno;
    file.reset(-1);
    // The rename replaces whatever is at the name, a link put there too: it never writes through one.
    if (done && ::renameat(folder.fd(), temporary.constData(), folder.fd(), encoded.constData()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlinkat(folder.fd(), temporary.constData(), 0);
        return failure(path, systemError(error));
    }
    ::fsync(folder.fd());
    return {};
}

} // namespace ov
