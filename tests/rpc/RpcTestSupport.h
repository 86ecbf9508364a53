#pragma once

#include "common/automation/MemberTable.h"
#include "tests/rpc/PeerAccessCode.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RawPeer.h"

#include <QCborArray>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace ov::test {

// The object server in its own process (rpc_test_peer), on a socket in a fresh folder.
class PeerServer {
public:
    explicit PeerServer(qint64 outgoingLimit = 0);
    // The server run as another user (only a process of root may start it so).
    struct AsUser {
        unsigned id;
    };
    explicit PeerServer(AsUser user);
    ~PeerServer();

    bool started() const { return started_; }
    QString socketPath() const { return dir_.filePath(QStringLiteral("ov.sock")); }

private:
    void start(const QStringList& args);

    QTemporaryDir dir_;
    QProcess process_;
    bool started_ = false;
};

// A client's callback object: records what the server sent, in order.
class Recorder : public Dispatchable<Recorder> {
public:
    static const MemberTable<Recorder>& members();

    QString csName;
    std::vector<Variant> ticks;
};

// Every kind of value a message can carry, at the edges of each CBOR form,
// and a few that no side sends.
QCborArray everyKindOfValue();

// The access code of the peer server.
QString peerCode();

} // namespace ov::test
