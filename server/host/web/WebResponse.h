#pragma once

#include "common/automation/MemberTable.h"

#include "server/host/web/HttpStatus.h"
#include "server/host/web/WebAnswerStream.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace ov {

// The answer to one request, built by the request filter, a page or the host
// itself. Nothing reaches the client until end(), which sends status, headers
// and body together; a second end() does nothing. A deferred response stays
// open after the filter returns, for whoever holds it to end later. A large
// answer (a page's) may instead go out as it comes: beginBody() sends the head
// with the body's length, each write() after it goes on to the client, and
// end() ends it whole once the body is all there, or cuts it (cut()).
class WebResponse : public Dispatchable<WebResponse> {
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;
    // Takes the ended response to the client; the host connects it to the socket.
    using Sender = std::function<void(const WebResponse&)>;
    // Whether the client is still there to take the answer; the host connects it to the socket.
    using Presence = std::function<bool()>;


    explicit WebResponse(Sender sender = {});

    static const MemberTable<WebResponse>& members();

    // Text goes out as UTF-8.
    void write(const QString& text);
    void write(const QByteArray& bytes);
    const QByteArray& body() const { return body_; }

    void setStatus(int status) { status_ = status; }
    int status() const { return status_; }
    // Replaces a header of the same name (compared without regard to case).
    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;
    const HeaderList& headers() const { return headers_; }
    void setContentType(const QString& contentType);
    QString contentType() const;

    // Handled: the filter answered; the host serves nothing itself.
    bool isHandled() const { return handled_; }
    void setHandled(bool handled = true) { handled_ = handled; }
    // Deferred (held): the host keeps the connection open after the filter.
    void defer() { deferred_ = true; }
    void setDeferred(bool deferred) { deferred_ = deferred; }
    bool isDeferred() const { return deferred_; }

    void end();
    bool isEnded() const { return ended_; }

    // The host's way to pass the body on as it comes; without one, the body
    // is kept and goes at end() as usual.
    void setStream(std::shared_ptr<WebAnswerStream> stream) { stream_ = std::move(stream); }
    // Sends status and headers with the body's length; what was written before is dropped.
    void beginBody(qint64 length);
    bool hasBegun() const { return begun_; }
    // The bytes of the body passed on since beginBody().
    qint64 bodySent() const { return sent_; }
    // Ends an answer begun but not whole: the client sees it cut, never whole.
    void cut();
    // Whether the client takes more now; `resume` is called once it does.
    bool hasRoom() const;
    void whenRoom(std::function<void()> resume);

    void setPresence(Presence presence) { presence_ = std::move(presence); }
    // False once the client has gone; a response without a client of its own always waits.
    bool clientWaits() const { return !presence_ || presence_(); }
    // Called once, on the loop, when the client goes before the answer is sent.
    void setOnClientGone(std::function<void()> gone) { onClientGone_ = std::move(gone); }
    void clientGone();

private:
    Sender sender_;
    Presence presence_;
    std::function<void()> onClientGone_;
    std::shared_ptr<WebAnswerStream> stream_;
    QByteArray body_;
    qint64 length_ = 0;
    qint64 sent_ = 0;
    bool begun_ = false;
    HeaderList headers_;
    int status_ = HttpStatus::Ok;
    bool handled_ = false;
    bool deferred_ = false;
    bool ended_ = false;
};

using WebResponsePtr = std::shared_ptr<WebResponse>;

} // namespace ov
