#include "common/settings/SettingsFileReader.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

using Result = Expected<std::optional<SettingsEncoding::Decoded>>;

Result refuse(const QString& path, const QString& reason)
{
    return Unexpected(Failure{SettingsEncoding::FileAccessError, path,
                              u"The settings file "_s + path + u" cannot be read: "_s + reason});
}

} // namespace

Result SettingsFileReader::read(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return std::optional<SettingsEncoding::Decoded>();
        return refuse(path, qt_error_string(errno));
    }
    // Checked before the opening: a pipe or a device would hold the read forever.
    if (S_ISDIR(status.st_mode))
        return refuse(path, qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        return refuse(path, u"it is not a regular file"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(path, file.errorString());
    Expected<SettingsEncoding::Decoded> decoded = SettingsEncoding::decode(bytes);
    if (!decoded)
        return refuse(path, decoded.error().description);
    return std::optional<SettingsEncoding::Decoded>(std::move(decoded.value()));
}

} // namespace ov
