#include "server/datastore/DatabaseFileMode.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

const char* const CompanionSuffixes[] = {"", "-wal", "-shm"};

QString octal(unsigned mode)
{
    return QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
}

// The line for the event log when the file had wider rights; empty otherwise.
QString tightenOne(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const unsigned mode = info.st_mode & 07777;
    if ((mode & ~DatabaseFileMode::OwnerAndGroupOnly) == 0)
        return {};
    const unsigned tightened = mode & DatabaseFileMode::OwnerAndGroupOnly;
    if (::chmod(name.constData(), tightened) != 0)
        return QStringLiteral("The rights of database file %1 (%2) could not be restricted to owner and group.")
            .arg(QFileInfo(path).fileName(), octal(mode));
    return QStringLiteral("The rights of database file %1 were restricted from %2 to %3.")
        .arg(QFileInfo(path).fileName(), octal(mode), octal(tightened));
}

} // namespace

bool DatabaseFileMode::createRestricted(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    // Under this umask the file never exists with wider rights, not even for a moment.
    const mode_t previous = ::umask(0777 & ~OwnerAndGroupOnly);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OwnerAndGroupOnly);
    ::umask(previous);
    if (fd < 0)
        return false;
    // And make sure of the mode, whatever the file system made of it.
    const bool restricted = ::fchmod(fd, OwnerAndGroupOnly) == 0;
    ::close(fd);
    return restricted;
}

QStringList DatabaseFileMode::tighten(const QString& file)
{
    QStringList lines;
    for (const char* suffix : CompanionSuffixes) {
        const QString line = tightenOne(file + QLatin1String(suffix));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace ov
