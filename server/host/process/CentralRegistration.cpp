/*
 * Builds the registration address from the site's values and sends it as a GET request. address
 * only composes the URL, while send starts the request, limits its time and leaves the reply to
 * delete itself.
 */
#include "server/host/process/CentralRegistration.h"

#include "server/sync/CentralServerEndpoint.h"
#include "server/sync/RequestDeadline.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace ov {

CentralRegistration::CentralRegistration(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this))
{
}

QUrl CentralRegistration::address(const QString& centralServer, std::int32_t centralPort, const QString& siteId,
                                  const QString& serverAddress, const QString& httpPort)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(centralServer);
    url.setPort(centralPort);
    url.setPath(QStringLiteral("/LS/RegisterLocalServer.asp"));
    const auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    // The values are already encoded here, and strict mode takes the text as it stands: a site id
    // "Bar 1&2" goes out as "Bar%201%262".
    url.setQuery(QStringLiteral("localServerName=") + encoded(siteId) + QStringLiteral("&localServerAddress=")
                     + encoded(serverAddress) + QStringLiteral("&localServerHttpPort=") + encoded(httpPort),
                 QUrl::StrictMode);
    return url;
}

void CentralRegistration::send(const QUrl& url)
{
    // Without a central server's name the URL has no host, and nothing is sent.
    if (!url.isValid() || url.host().isEmpty())
        return;
    QNetworkReply* reply = network_->get(QNetworkRequest(url));
    RequestDeadline::limit(*reply, CentralServerEndpoint::timeoutMs());
    // Nobody keeps the reply, so it must free itself, after success and failure alike.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace ov
