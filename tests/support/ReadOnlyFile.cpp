#include "tests/support/ReadOnlyFile.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace ov::test {

ReadOnlyFile::ReadOnlyFile(QString path) : path_(std::move(path))
{
    const QByteArray name = QFile::encodeName(path_);
    if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_ = true;
        ::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        return;
    }
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadGroup);
}

ReadOnlyFile::~ReadOnlyFile()
{
    // Lazily: a process of the test may still hold the file open.
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

bool ReadOnlyFile::readOnly() const
{
    return ::access(QFile::encodeName(path_).constData(), W_OK) != 0;
}

} // namespace ov::test
