#pragma once

#include "server/sync/ReplyEncoding.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ov {

// One of the site's request channels to the central server: an XML POST at a
// time. A new POST aborts the one still outstanding, whose reply is then never
// handled; a completed one hands its reply, read as text in the encoding it
// declares, to the channel's handler on the server's event loop, whatever its
// HTTP status (an empty text when it failed in transport, ran out of time or
// outgrew MaxReplyBytes; the reason when its text cannot be read).
class CentralServerRequest : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const ReplyEncoding::Text& reply)>;

    // No central server sends more than this for one batch; a larger reply is
    // cut off, so that no peer can fill the server's memory.
    static constexpr qint64 MaxReplyBytes = 16 * 1024 * 1024;

    CentralServerRequest(QNetworkAccessManager& network, Handler handler = {});
    ~CentralServerRequest() override;

    // Called at each sign of progress of the outstanding reply (its headers,
    // each part of its body) before it completes.
    void setProgressHandler(std::function<void()> progress) { progress_ = std::move(progress); }

    // The body goes out as UTF-8 text/xml, without credentials. The request
    // ends after timeoutMs in all, however its reply trickles in.
    void post(const QUrl& url, const QString& body, int timeoutMs);
    bool outstanding() const { return !reply_.isNull(); }

private:
    void dropOutstanding();
    void completed(QNetworkReply* reply);

    QNetworkAccessManager& network_;
    Handler handler_;
    std::function<void()> progress_;
    QPointer<QNetworkReply> reply_;
    bool tooLarge_ = false;
};

} // namespace ov
