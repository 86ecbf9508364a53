#pragma once

#include "common/security/PasswordHash.h"
#include "server/host/web/LoopWake.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ov {

// Checks passwords against their stored form on worker threads, so that the
// slow hash never holds the server's loop. A check works on copies of its two
// texts and touches nothing else; its verdict comes back to the loop as an event.
class PasswordWorker : public QObject {
    Q_OBJECT
public:
    using Verdict = PasswordHash::Verdict;
    using Check = std::function<Verdict(const QString& stored, const QString& password)>;
    using Done = std::function<void(const Verdict&)>;

    // Few threads: the loop keeps a core while wrong passwords pour in.
    static constexpr int Threads = 2;

    explicit PasswordWorker(Check check = &PasswordHash::check, QObject* parent = nullptr);
    // Drops the checks not yet begun and waits for those running; no verdict is delivered after.
    ~PasswordWorker() override;

    void run(const QString& stored, const QString& password, Done done);

private:
    class Job;

    // On a pool thread: hands the verdict to the loop.
    void verdictFound(quint64 id, const Verdict& verdict);
    // On the loop: gives the verdicts handed in to their callers.
    void deliverVerdicts();

    Check check_;
    std::mutex verdictsMutex_;
    std::vector<std::pair<quint64, Verdict>> verdicts_;
    LoopWake verdictsWake_{[this] { deliverVerdicts(); }};
    QThreadPool pool_;
    QHash<quint64, Done> waiting_;
    quint64 nextId_ = 0;
};

} // namespace ov
