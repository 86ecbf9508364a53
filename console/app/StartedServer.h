#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <memory>

namespace ov::console {

// The server program that the console started, seen until the console knows
// whether it came up. It runs in a session of its own, so the console's end
// leaves it running; its standard error reaches the console through a pipe,
// so that a server that ends at its start can say why. Once this object is
// gone, what the server writes there is dropped: it starts with the broken
// pipe's signal ignored, so a write to it fails instead of ending the server.
class StartedServer {
public:
    // The output kept, from its end: enough for the lines that say why.
    static constexpr qsizetype KeptBytes = 4096;
    static constexpr int KeptLines = 10;

    // Starts the folder's server program; nullptr when it is missing or cannot be run.
    static std::unique_ptr<StartedServer> start(const QString& folder);
    ~StartedServer();
    StartedServer(const StartedServer&) = delete;
    StartedServer& operator=(const StartedServer&) = delete;

    pid_t processId() const { return pid_; }
    // True once the process has ended; reads what it wrote meanwhile.
    bool ended();
    // The last lines it wrote, and how it ended once it has.
    QString lastLines() const;
    // True when, after this one has ended, a process holds the folder's lock:
    // another server runs or is coming up, and this one was refused as a
    // second start. The system dropped this one's own lock at its end.
    bool anotherServerHoldsTheLock(const QString& folder) const;

private:
    StartedServer(pid_t pid, int output);
    void readOutput();
    QString endText() const;

    pid_t pid_;
    int output_;
    QByteArray kept_;
    bool cut_ = false; // the start of the output was dropped
    bool ended_ = false;
    bool statusKnown_ = false;
    int status_ = 0;
};

} // namespace ov::console
