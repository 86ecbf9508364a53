#include "common/settings/SettingsFileMode.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// Far more than one run meets: a file whose rights are taken off gives no further line.
constexpr qsizetype MaxWaiting = 64;

struct Reporting {
    std::mutex mutex;
    std::function<void(const QString&)> reporter;
    QStringList waiting;
};

Reporting& reporting()
{
    static Reporting state;
    return state;
}

QString octal(mode_t mode)
{
    return u"0%1"_s.arg(unsigned(mode), 3, 8, QLatin1Char('0'));
}

void report(const QString& line)
{
    std::function<void(const QString&)> reporter;
    {
        Reporting& state = reporting();
        std::lock_guard lock(state.mutex);
        if (!state.reporter) {
            if (state.waiting.size() < MaxWaiting)
                state.waiting << line;
            return;
        }
        reporter = state.reporter;
    }
    reporter(line);
}

} // namespace

void SettingsFileMode::tighten(const QString& path)
{
    // Opened, not looked up by name: the rights taken off are those of the file opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & OthersRights) != 0) {
        const mode_t from = status.st_mode & 07777;
        if (::fchmod(fd, kept(from)) == 0)
            reportRestricted(path, from, kept(from));
        else
            reportNotRestricted(path, from);
    }
    ::close(fd);
}

void SettingsFileMode::reportRestricted(const QString& path, mode_t from, mode_t to)
{
    report(u"The rights of settings file %1 were restricted from %2 to %3."_s.arg(QFileInfo(path).fileName(),
                                                                                  octal(from), octal(to)));
}

void SettingsFileMode::reportNotRestricted(const QString& path, mode_t from)
{
    report(u"The rights of settings file %1 (%2) could not be restricted: others may still read it."_s.arg(
        QFileInfo(path).fileName(), octal(from)));
}

void SettingsFileMode::reportTo(std::function<void(const QString&)> reporter)
{
    QStringList waiting;
    {
        Reporting& state = reporting();
        std::lock_guard lock(state.mutex);
        state.reporter = reporter;
        if (reporter)
            waiting.swap(state.waiting);
    }
    for (const QString& line : waiting)
        reporter(line);
}

} // namespace ov
