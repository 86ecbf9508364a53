#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ov::bench {

// A size line of a process's /proc status ("VmRSS:" its resident size,
// "VmHWM:" its peak), in kB; -1 when the process or the line is not there.
inline qint64 processStatusKb(qint64 pid, const QByteArray& field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace ov::bench
