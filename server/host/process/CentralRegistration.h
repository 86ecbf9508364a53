#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>

class QNetworkAccessManager;

namespace ov {

// Tells the central server of multi-site mode where this site's web host
// listens. The request is sent and forgotten: its reply is neither awaited nor
// read, and it ends after [MultiSite] TimeoutSeconds in all, as every request
// to the central server does.
class CentralRegistration : public QObject {
    Q_OBJECT
public:
    explicit CentralRegistration(QObject* parent = nullptr);

    // The values go into the query percent-encoded, so a site id with a blank
    // or an "&" arrives as the same text and cannot add query items.
    static QUrl address(const QString& centralServer, std::int32_t centralPort, const QString& siteId,
                        const QString& serverAddress, const QString& httpPort);

    void send(const QUrl& url);

private:
    QNetworkAccessManager* network_;
};

} // namespace ov
