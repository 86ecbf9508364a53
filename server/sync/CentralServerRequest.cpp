#include "server/sync/CentralServerRequest.h"

#include "server/sync/RequestDeadline.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace ov {

CentralServerRequest::CentralServerRequest(QNetworkAccessManager& network, Handler handler)
    : network_(network), handler_(std::move(handler))
{
}

CentralServerRequest::~CentralServerRequest()
{
    dropOutstanding();
}

void CentralServerRequest::dropOutstanding()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_.clear();
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void CentralServerRequest::post(const QUrl& url, const QString& body, int timeoutMs)
{
    dropOutstanding();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // Nothing that could stand for the site's identity goes along: no stored
    // cookies, no credentials kept from an earlier exchange.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    tooLarge_ = false;
    QNetworkReply* reply = network_.post(request, body.toUtf8());
    reply_ = reply;
    RequestDeadline::limit(*reply, timeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > MaxReplyBytes && reply == reply_) {
            tooLarge_ = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { completed(reply); });
    if (progress_) {
        const auto progressed = [this, reply] {
            if (reply == reply_ && progress_)
                progress_();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, progressed);
        connect(reply, &QNetworkReply::readyRead, this, progressed);
        connect(reply, &QNetworkReply::downloadProgress, this, progressed);
    }
}

void CentralServerRequest::completed(QNetworkReply* reply)
{
    if (reply != reply_)
        return;
    reply_.clear();
    // A reply cut off, by its size or its deadline, counts as none.
    const bool cutOff = tooLarge_ || reply->error() == QNetworkReply::OperationCanceledError;
    const ReplyEncoding::Text text =
        cutOff ? ReplyEncoding::Text(QString())
               : ReplyEncoding::text(reply->readAll(), reply->rawHeader("Content-Type"));
    reply->deleteLater();
    // The handler may post again on this channel; this reply is done by then.
    if (handler_)
        handler_(text);
}

} // namespace ov
