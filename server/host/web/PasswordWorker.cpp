#include "server/host/web/PasswordWorker.h"

namespace ov {

PasswordWorker::PasswordWorker(Check check, QObject* parent) : QObject(parent), check_(std::move(check))
{
    pool_.setMaxThreadCount(Threads);
}

PasswordWorker::~PasswordWorker()
{
    pool_.clear();
    pool_.waitForDone();
}

void PasswordWorker::run(const QString& stored, const QString& password, Done done)
{
    const quint64 id = ++nextId_;
    waiting_.insert(id, std::move(done));
    // Only the copies and the check cross to the worker; the verdict comes back
    // through this object's thread, and the destructor waits for the worker.
    pool_.start([this, id, check = check_, stored, password] {
        const Verdict verdict = check(stored, password);
        QMetaObject::invokeMethod(this, [this, id, verdict] { deliver(id, verdict); }, Qt::QueuedConnection);
    });
}

void PasswordWorker::deliver(quint64 id, const Verdict& verdict)
{
    const Done done = waiting_.take(id);
    if (done)
        done(verdict);
}

} // namespace ov
