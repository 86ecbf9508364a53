#pragma once

#include "server/host/listener/WireMessageSplitter.h"
#include "server/sessions/ListenerSink.h"
#include "server/sessions/SendGate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <optional>

class QTcpSocket;

namespace ov {

class Clock;
class StoreRound;

// The TCP side of the workstation connections: listens on the workstation
// port, hands each accepted socket to the connection core as a link, and
// reports every read, close and failure of it. A connection that has not named
// its workstation within RegistrationLimitMs is closed, so a silent client
// cannot hold a socket for the life of the server.
//
// Output to a client is bounded: a client that does not read is given up as
// dead (closed and reported like a failed socket, which disconnects its
// workstation) when a message finds more than OutputLimitBytes still unsent,
// or when its output has not drained within DrainLimitMs. A message is never
// dropped while the connection lives, so the client never misses a state
// change it is told; a message of any size is taken while at most the bound
// waits, so the largest the server sends (an advertisement profile) reaches a
// reading client, and what a client holds stays below the bound plus one message.
//
// What a connection reads is split into the messages it holds (several sends
// may come in one read, one send in several). A message that ends where a read
// ends is handed on at once when it is whole (it ends with the "|" after the
// last field the server reads of its code); one that may still go on waits up
// to MessageEndWaitMs for more before it is handed on. A hello cut inside its
// name waits as a hello that has not come, up to RegistrationLimitMs, and is
// dropped if the rest never comes: its name cut short may be another station's.
//
// The work of the connections is handed out in slices: accepts, reads and
// closes are taken in the order they happened, but once the connections have
// held the event loop for SliceMs in one turn, the rest waits for the next
// turn, so that the local socket, the timers and the web host are served in
// between even while a thousand workstations connect at once.
class WorkstationListener : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RegistrationLimitMs = 180'000;
    // How long a closing socket may take to hand out its last bytes.
    static constexpr int CloseGraceMs = 5000;
    static constexpr qint64 OutputLimitBytes = 1024 * 1024;
    // The send gate's time-out: no send holds its workstation longer.
    static constexpr qint64 DrainLimitMs = SendGate::GiveUpMs;
    // Output must also have waited this long in real time to count as stalled.
    static constexpr qint64 MinimumRealStallMs = 1000;
    // How long the connections' work may hold the event loop in one turn.
    static constexpr qint64 SliceMs = 10;
    // How long a message that may still go on waits for more of itself. A
    // sender's TCP may keep back the rest of one send until what came is
    // acknowledged, which this side does at once while it waits: on loopback
    // the rest then came within a millisecond, at worst in about 60 ms on a
    // machine loaded many times over.
    static constexpr int MessageEndWaitMs = 100;
    // Connection requests the kernel keeps waiting for an accept (capped by somaxconn).
    static constexpr int WaitingConnections = 4096;
    // Bytes that came longer ago than this were kept from the loop (a stopped
    // process, a held loop). The reads of the other connections that waited
    // with them are taken first, and all are handed on in the order they came,
    // each once the seconds before it are ticked.
    static constexpr qint64 LateMs = 1000;

    WorkstationListener(const Clock& clock, ListenerSink& sink, QObject* parent = nullptr);
    ~WorkstationListener() override;

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return server_.isListening(); }
    // Why the last listen failed, in the system's words.
    QString errorString() const { return server_.errorString(); }
    quint16 port() const { return server_.serverPort(); }
    QHostAddress address() const { return server_.serverAddress(); }
    // Stops accepting; connections stay until the hub closes them.
    void stopListening() { server_.close(); }

    // Closes every connection still open, through the core.
    void closeAll();
    // Run once a second: closes the connections past the registration limit,
    // and drops a hello cut inside its name that waited as long for the rest.
    void closeUnregistered();
    // Run once a second: gives up the clients whose output did not drain in time.
    void giveUpUndrained();

    // The connection sent something not yet handed on: bytes the system holds
    // for it, a message waiting for the rest of itself, or messages waiting
    // for the loop to come to them.
    bool hasUnread(int index) const;

    int openCount() const { return static_cast<int>(connections_.size()); }
    // Sockets that were closed and are still handing out their last bytes.
    int closingCount() const { return closing_; }
    // Calls `done` once every closing socket has finished, or after limitMs.
    void whenClosed(int limitMs, std::function<void()> done);
    // The writes made while one slice's events are handled form one round.
    void setSliceRound(StoreRound* round) { sliceRound_ = round; }
    // Runs before each event is handed on, with the time on the server's clock
    // at which its bytes came (the timers' catch-up to that time).
    void setBeforeEvents(std::function<void(qint64 arrivedMs)> before) { beforeEvents_ = std::move(before); }
    // How the age of a read on the machine's monotonic time (none when the
    // system does not say) becomes the time on the server's clock at which
    // its bytes came; by default the clock's time less the age.
    void setArrivalTime(std::function<qint64(std::optional<qint64> ageMs)> arrival) { arrivalTime_ = std::move(arrival); }
    // When something of that age on the machine's monotonic time came, on the
    // server's clock (as setArrivalTime says), never later than now.
    qint64 arrivedMs(std::optional<qint64> ageMs) const;
    // When the earliest of what the stations sent and is not yet handed on
    // came, bytes the system still holds included; none when nothing waits.
    std::optional<qint64> earliestWaitingMs() const;
    // Another wait for the rest of a message, set before the first connection.
    void setMessageEndWaitMs(int ms) { messageEndWaitMs_ = ms; }

signals:
    void allClosed();

private:
    class SocketLink;

    struct Entry {
        QTcpSocket* socket = nullptr;
        qint64 acceptedAtMs = 0;
        // When the output last went from drained to waiting; none while drained.
        std::optional<qint64> unsentSinceMs;
        // The same moment on the machine's own monotonic time: a jump of the
        // server's clock (a test clock moving a minute at once) is no stall.
        QElapsedTimer unsentSinceReal;
        bool givenUp = false;
        WireMessageSplitter splitter;
        // The wait for more of what the splitter keeps back; 0 while none runs.
        quint64 holdSerial = 0;
        // Since when a hello cut inside its name waits for the rest.
        std::optional<qint64> helloCutSinceMs;
        // When the bytes of its last read came, on the server's clock.
        qint64 lastArrivedMs = 0;
    };

    // A wait of one connection for the rest of what it sent; all waits are
    // equally long, so they end in the order they began.
    struct Hold {
        int index;
        qint64 dueMs;
        quint64 serial;
    };

    // A read to hand on, or (without bytes) the close of the connection.
    struct SocketEvent {
        int index;
        QByteArray bytes;
        bool closes;
        qint64 arrivedMs;
    };

    void acceptPending();
    void acceptOne(QTcpSocket* socket);
    void queue(SocketEvent event);
    // Adds an event behind the others, noting when it came before one of them.
    void push(SocketEvent event);
    // When the bytes a connection has now came; never before its last read.
    qint64 arrivalOf(Entry& entry);
    qint64 arrivalAt(const QTcpSocket& socket) const;
    bool lateWaits() const;
    // Hands on what waits, as long as this turn's slice lasts.
    void handOut();
    void handOutEvents();
    bool sliceSpent() const;
    void continueNextTurn();
    void endTurn();
    void watch(QTcpSocket* socket, int index);
    void readAll(int index);
    // Hands on the messages that a read completed, and waits for the rest of what is kept.
    void split(int index, Entry& entry, const QByteArray& bytes, qint64 arrivedMs);
    void holdFor(int index, Entry& entry);
    void endDueHolds();
    void endHold(int index);
    void dropCutHello(int index);
    void handOnReleased(int index, std::vector<QByteArray> messages, qint64 arrivedMs);
    // What has come is acknowledged now, not after the usual delay.
    static void acknowledgeAtOnce(QTcpSocket& socket);
    // Bytes that have reached the machine and are not yet read.
    static bool moreHasArrived(QTcpSocket& socket);
    // Hands the bytes to the socket; false when it is gone or given up.
    bool write(int index, const QByteArray& bytes);
    Entry* openEntry(int index);
    static qint64 unsentAfterFlush(QTcpSocket& socket);
    void outputWritten(int index);
    // From inside a send: the client is given up once the send has returned.
    void giveUpLater(int index);
    // The socket failed, closed or was given up: the core hears it as closed.
    void closeDead(int index);
    // The link of the socket let go of it: stop reporting and close the socket.
    void release(QTcpSocket* socket);
    void closeGracefully(QTcpSocket* socket);
    void closingEnded();

    const Clock& clock_;
    ListenerSink& sink_;
    QTcpServer server_;
    std::map<int, Entry> connections_;
    int closing_ = 0;
    std::deque<SocketEvent> events_;
    StoreRound* sliceRound_ = nullptr;
    std::function<void(qint64)> beforeEvents_;
    std::function<qint64(std::optional<qint64>)> arrivalTime_;
    // Some event came before one queued ahead of it.
    bool unordered_ = false;
    // Late events wait this turn for the reads that waited with them.
    bool lateGathered_ = false;
    QElapsedTimer turn_; // runs while this turn of the event loop has a slice open
    bool handingOut_ = false;
    bool continuationPending_ = false;
    bool turnEndPending_ = false;
    std::deque<Hold> holds_;
    QTimer holdTimer_;
    QElapsedTimer sinceStart_; // the machine's own time, for the waits
    quint64 lastHoldSerial_ = 0;
    int messageEndWaitMs_ = MessageEndWaitMs;
};

} // namespace ov
