#include "server/host/web/PasswordWorker.h"

#include "server/host/web/HappensBefore.h"

#include <QRunnable>

namespace ov {

// One check, made whole on the loop before the pool takes it: the pool's
// queue is Qt's, so the hand-over is told to the thread sanitizer.
class PasswordWorker::Job : public QRunnable {
public:
    Job(PasswordWorker& owner, quint64 id, Check check, QString stored, QString password)
        : owner_(owner), id_(id), check_(std::move(check)), stored_(std::move(stored)), password_(std::move(password))
    {
    }

    void run() override
    {
        HappensBefore::acquired(this);
        owner_.verdictFound(id_, check_(stored_, password_));
        // The pool's waitForDone joins inside Qt: the end of the check is told.
        HappensBefore::released(&owner_);
    }

private:
    PasswordWorker& owner_;
    const quint64 id_;
    const Check check_;
    const QString stored_;
    const QString password_;
};

PasswordWorker::PasswordWorker(Check check, QObject* parent) : QObject(parent), check_(std::move(check))
{
    pool_.setMaxThreadCount(Threads);
}

PasswordWorker::~PasswordWorker()
{
    pool_.clear();
    pool_.waitForDone();
    HappensBefore::acquired(this);
}

void PasswordWorker::run(const QString& stored, const QString& password, Done done)
{
    const quint64 id = ++nextId_;
    waiting_.insert(id, std::move(done));
    // Only the copies and the check cross to the worker; the verdict comes back
    // to this object's thread, and the destructor waits for the worker.
    auto* job = new Job(*this, id, check_, stored, password);
    HappensBefore::released(job);
    pool_.start(job);
}

void PasswordWorker::verdictFound(quint64 id, const Verdict& verdict)
{
    bool wake = false;
    {
        std::lock_guard lock(verdictsMutex_);
        wake = verdicts_.empty();
        verdicts_.emplace_back(id, verdict);
    }
    if (wake)
        verdictsWake_.wake();
}

void PasswordWorker::deliverVerdicts()
{
    std::vector<std::pair<quint64, Verdict>> batch;
    {
        std::lock_guard lock(verdictsMutex_);
        batch.swap(verdicts_);
    }
    for (const auto& [id, verdict] : batch) {
        const Done done = waiting_.take(id);
        if (done)
            done(verdict);
    }
}

} // namespace ov
