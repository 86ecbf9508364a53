#include "tests/support/SmallDisk.h"

#include <QFile>

#include <sys/mount.h>

namespace ov::test {

namespace {

const QString Fillers[] = {QStringLiteral("filler"), QStringLiteral("filler-bytes")};

// Writes `chunk` until the disk takes no more of it.
void writeUntilFull(const QString& path, const QByteArray& chunk)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    while (file.write(chunk) == chunk.size() && file.flush()) {
    }
}

} // namespace

SmallDisk::SmallDisk(const char* size)
{
    const QByteArray options = QByteArray("size=") + size + ",mode=0755";
    mounted_ = dir_.isValid()
               && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // Lazily: a process of the test may still hold a file in it.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill() const
{
    writeUntilFull(file(Fillers[0]), QByteArray(1 << 16, 'x'));
    writeUntilFull(file(Fillers[1]), QByteArray(1, 'x'));
    QFile probe(file(QStringLiteral("probe")));
    return !(probe.open(QIODevice::WriteOnly) && probe.write("x", 1) == 1 && probe.flush());
}

bool SmallDisk::unfill() const
{
    bool removed = true;
    for (const QString& name : Fillers)
        removed = QFile::remove(file(name)) && removed;
    QFile::remove(file(QStringLiteral("probe")));
    return removed;
}

} // namespace ov::test
