#pragma once

#include "common/rpc/ClassRegistry.h"
#include "common/rpc/SendTime.h"
#include "server/host/pages/workers/JobPipe.h"
#include "server/host/pages/workers/PageJob.h"
#include "server/host/web/WebResponse.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace ov {

class PageWatch;

namespace rpc {
class ServerConnection;
}

// One page worker process as the server sees it (PageWorkerMain is the
// other side): started with the jobs on a pipe at its descriptor 6 (JobPipe,
// written straight from the loop), its answers on a socket pair at its
// descriptor 5, the server's objects (`classes`: the
// PageHost) on a socket pair at its descriptor 3 and the write turns' board
// at 4. Nothing waits for its start: it takes a page only once it said it is
// ready (`ready`), and runs one page at a time under the PageWatch, timed
// from when it is sent until its answer is all read. The answer's head goes
// to `answering`, its body's pieces to `piece` as they are read; while its
// client takes no more (pause), nothing more is read and the worker waits.
// The whole answer, or the worker's end while a page ran (killed for a
// reason of the watch's, or crashed), goes to `finished` on the loop; a
// worker that ended before it took the whole job it was sent from the pipe
// ran nothing of it, and says so. A worker that grew GrowthBound above its smallest size, or
// that the watch ended just as its page answered, takes no further page and
// is replaced.
class PageProcess : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t GrowthBound = std::size_t(64) << 20;

    struct Launch {
        QString program;
        QString programFolder;
        QString webRoot;
        int boardDescriptor = -1;
    };
    // The page's answer, or null with why the worker ended under it;
    // `begun` is false when the worker ended before it took the page's job.
    using Finished = std::function<void(PageProcess& worker, WebResponsePtr answer, QString why, bool begun)>;
    // The worker is ready for a page, or it ended while no page ran (it is to be started again).
    using Told = std::function<void(PageProcess& worker)>;
    // The answer's status and headers, its body's length.
    using Answering = std::function<void(PageProcess& worker, const WebResponse& head, qint64 bodyLength)>;
    using Piece = std::function<void(PageProcess& worker, const QByteArray& bytes)>;
    struct Events {
        Finished finished;
        Told ready;
        Told ended;
        Answering answering;
        Piece piece;
    };

    PageProcess(int slot, Launch launch, const rpc::ClassRegistry& classes, PageWatch& watch, Events events);
    ~PageProcess() override;

    bool start();
    // Runs before each call of its page into the server's objects, on the loop.
    void setBeforeCalls(rpc::BeforeCalls before);
    int slot() const { return slot_; }
    bool isIdle() const { return running_ && ready_ && !busy_ && !leaving_; }
    bool isBusy() const { return busy_; }
    qint64 pid() const { return process_.processId(); }
    // How long since it started (a worker that ends at once is not restarted at once).
    qint64 age() const { return started_.isValid() ? started_.elapsed() : 0; }
    std::size_t residentBytes();

    void run(const PageJob& job);
    // Reads no more of the answer until resume(), which reads on from a later step of the loop.
    void pause();
    void resume();
    // The server stops: SIGTERM, then waits at most `ms` for the end; false when it did not end.
    void terminate();
    bool waitForEnd(int ms);
    void kill();

private:
    void readAnswers();
    // Takes the whole frames read so far, while not paused; false when paused or killed.
    bool takeFrames();
    // Reads what the worker wrote: a full read (more may wait), all that was
    // there, or nothing (none now, or the worker's end).
    enum class Read { Full, All, Nothing };
    Read readSome();
    void heard(const QByteArray& payload);
    void answerHead(const QByteArray& payload);
    void answerPiece(const QByteArray& payload);
    void answered(WebResponsePtr answer);
    void closeAnswers();
    void closeJobs();
    void writeJob();
    void closeSize();
    void processEnded();
    void closeObjects();
    QString endedWhy() const;

    int slot_;
    Launch launch_;
    const rpc::ClassRegistry& classes_;
    PageWatch& watch_;
    Events events_;
    QProcess process_;
    rpc::ServerConnection* objects_ = nullptr;
    rpc::BeforeCalls beforeCalls_;
    int answers_ = -1;
    std::unique_ptr<QSocketNotifier> answerNotifier_;
    JobPipe jobs_;
    // On while some of the job waits for room in the pipe.
    std::unique_ptr<QSocketNotifier> jobNotifier_;
    // Its statm, read at each page's start and end: opened once it is ready.
    int size_ = -1;
    QByteArray buffer_;
    // The answer being read: its head and the bytes of its body still to come.
    WebResponsePtr answer_;
    qint64 remaining_ = 0;
    bool paused_ = false;
    // Reading what an ended worker left in the channel, whatever its client's room.
    bool draining_ = false;
    QElapsedTimer started_;
    std::size_t smallest_ = 0;
    bool running_ = false;
    bool ready_ = false;
    bool busy_ = false;
    bool leaving_ = false;
    bool quiet_ = false;
};

} // namespace ov
