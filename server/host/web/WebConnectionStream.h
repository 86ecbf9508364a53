#pragma once

#include "server/host/web/WebAnswerStream.h"

#include <QPointer>

namespace ov {

class WebConnection;

// An answer's pieces on their way to the connection that asked for it; once
// the connection has gone (or moved on), they go nowhere and it always has room.
class WebConnectionStream : public WebAnswerStream {
public:
    WebConnectionStream(WebConnection* connection, quint64 request, bool headOnly, bool keepAlive);

    void head(const WebResponse& response, qint64 bodyLength) override;
    void piece(const QByteArray& bytes) override;
    void finish(bool whole) override;
    bool hasRoom() const override;
    void whenRoom(std::function<void()> resume) override;

private:
    QPointer<WebConnection> connection_;
    quint64 request_;
    bool headOnly_;
    bool keepAlive_;
};

} // namespace ov
