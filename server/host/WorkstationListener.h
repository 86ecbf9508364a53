#pragma once

#include "server/sessions/ListenerSink.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <map>

class QTcpSocket;

namespace ov {

class Clock;

// The TCP side of the workstation connections: listens on the workstation
// port, hands each accepted socket to the connection core as a link, and
// reports every read, close, failure and finished send of it. A connection
// that has not named its workstation within RegistrationLimitMs is closed, so
// a silent client cannot hold a socket for the life of the server.
class WorkstationListener : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RegistrationLimitMs = 180'000;
    // How long a closing socket may take to hand out its last bytes.
    static constexpr int CloseGraceMs = 5000;

    WorkstationListener(const Clock& clock, ListenerSink& sink, QObject* parent = nullptr);
    ~WorkstationListener() override;

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QHostAddress address() const { return server_.serverAddress(); }
    // Stops accepting; connections stay until the hub closes them.
    void stopListening() { server_.close(); }

    // Run once a second: closes the connections past the registration limit.
    void closeUnregistered();

    int openCount() const { return static_cast<int>(connections_.size()); }

private:
    class SocketLink;

    struct Entry {
        QTcpSocket* socket = nullptr;
        qint64 acceptedAtMs = 0;
    };

    void acceptPending();
    void acceptOne(QTcpSocket* socket);
    void watch(QTcpSocket* socket, int index);
    void reportClosed(int index);
    void readAll(int index);
    void sendFinished(int index);
    // The link of the socket let go of it: stop reporting and close the socket.
    void release(QTcpSocket* socket);

    const Clock& clock_;
    ListenerSink& sink_;
    QTcpServer server_;
    std::map<int, Entry> connections_;
};

} // namespace ov
