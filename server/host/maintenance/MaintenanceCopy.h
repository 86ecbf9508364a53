#pragma once

#include "server/datastore/DatabaseCopy.h"

#include <QPointer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace ov {

class DatabaseHold;

// The copy behind a compaction or a restore, made on a thread of its own so
// that the server's loop goes on meanwhile: it holds the live file
// (DatabaseHold), makes the copy (the compacted file, or the restored one),
// checks it and moves it over the live file. It touches no object of the
// server: its connections are its own, and its outcome reaches the loop as a
// step posted to `loop`. Abandoned (the server stops), it stops the copy,
// removes it and leaves the live file as it was; a copy that was moved over
// the live file already stays there. From its making until it goes, the
// write-turn board shows a copy under way (WriteTurn::copyUnderWay).
class MaintenanceCopy {
public:
    using Step = DatabaseCopy::Step;
    // Runs on the loop's thread with the outcome.
    using Done = std::function<void(const Step&)>;

    struct Job {
        // The live database file.
        QString file;
        // Where the copy is made, beside the live file.
        QString copy;
        // The file a restore copies; empty for a compaction.
        QString source;
        // For tests: runs on the copying thread while the live file is held
        // and its copy is made, before the copy replaces it; told when the
        // copy is abandoned.
        std::function<void(const std::atomic<bool>& abandoned)> whileHeld;
    };

    MaintenanceCopy(Job job, QObject* loop, Done done);
    ~MaintenanceCopy();
    MaintenanceCopy(const MaintenanceCopy&) = delete;
    MaintenanceCopy& operator=(const MaintenanceCopy&) = delete;

    // Stops the copy and waits for its thread; its outcome is then known and
    // is not posted to the loop.
    void abandon();
    // The outcome, once the thread has ended (after abandon()).
    const std::optional<Step>& outcome() const { return outcome_; }

private:
    void run();
    Step compact();
    Step restore();
    // Holds the live file, has `makeCopy` make the checked copy's file, and
    // moves that over the live file.
    Step replaceHeld(const std::function<Step(DatabaseHold&)>& makeCopy);
    Step install(DatabaseHold& hold);
    Step stopped() const;
    void setHold(DatabaseHold* hold);

    Job job_;
    QPointer<QObject> loop_;
    Done done_;
    std::atomic<bool> abandoned_{false};
    std::mutex holdMutex_;
    DatabaseHold* hold_ = nullptr;
    std::optional<Step> outcome_;
    std::thread thread_;
};

} // namespace ov
