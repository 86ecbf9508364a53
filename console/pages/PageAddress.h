#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace ov::console {

// Where the console's pages live: the web host's name or address and its HTTP port.
struct PageSite {
    QString server;
    QString port;
};

// "http://" + server + ":" + port + path, then the query, every key and value
// percent-encoded as UTF-8 so that "&", "=", "?", "#", "+" and blanks in a
// value arrive whole.
class PageAddress {
public:
    PageAddress(PageSite site, QString path);

    PageAddress& add(const QString& key, const QString& value);

    QString text() const;
    QUrl url() const;
    // The origin a document of this address reports ("http://host:port").
    QString origin() const;

private:
    PageSite site_;
    QString path_;
    QList<std::pair<QString, QString>> query_;
};

// A document's origin in the form a page reports it, for comparing with origin().
QString originOf(const QUrl& url);

} // namespace ov::console
