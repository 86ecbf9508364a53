#pragma once

#include <QString>

namespace ov {

// A file that marks the one process running on a folder. The holder keeps a
// lock of the system on it (an open-file-description lock), which the system
// drops when the process ends, however it ends: a file left by a crash, a kill
// or a power cut never refuses a later start, whatever process id it names.
// The file's first line is the holder's process id, for the operator; an
// orderly end removes the file. Only a regular file at the path itself serves:
// a symbolic link is never followed.
class ProcessLockFile {
public:
    enum class Outcome { Taken, HeldElsewhere, Failed };

    explicit ProcessLockFile(QString path);
    ~ProcessLockFile();
    ProcessLockFile(const ProcessLockFile&) = delete;
    ProcessLockFile& operator=(const ProcessLockFile&) = delete;

    Outcome take();
    // Why the last take failed: the file and the system's reason.
    const QString& failure() const { return failure_; }
    const QString& path() const { return path_; }

    // True while a process (this one included) holds the lock of the file.
    // Only looks: it never takes the lock, so it cannot refuse a start.
    static bool isHeld(const QString& path);

private:
    // A holder that ends in order removes the file: one opened just before
    // that is no longer the file at the path, and the take starts again.
    static constexpr int Attempts = 100;

    Outcome fail(const QString& what, int error);
    // Something other than a regular file stands at the path (a link, a folder, a pipe).
    Outcome notRegular(const QString& kind);
    // The lock is this process's: its id becomes the file's whole text.
    static int writeProcessId(int descriptor);
    bool stillAtPath(int descriptor) const;

    QString path_;
    int descriptor_ = -1;
    QString failure_;
};

} // namespace ov
