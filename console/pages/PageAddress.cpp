/*
 * Puts together a page's http address from server, port, path and query pairs, and reduces an
 * address to its origin. Pairs keep the order in which they were added and are encoded when the
 * text is made. The URL is parsed from that text, and the origin is taken from the URL.
 */
#include "console/pages/PageAddress.h"

namespace ov::console {
namespace {

QString encoded(const QString& text)
{
    // Percent-encoding yields plain ASCII, so Latin-1 loses nothing. "a&b" becomes "a%26b" and
    // cannot start a new pair.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// An IPv6 address needs brackets to be read as the host of an address.
QString hostPart(const QString& server)
{
    // "::1" becomes "[::1]", and a server already in brackets stays as it is.
    if (server.contains(QLatin1Char(':')) && !server.startsWith(QLatin1Char('[')))
        return QLatin1Char('[') + server + QLatin1Char(']');
    return server;
}

} // namespace

PageAddress::PageAddress(PageSite site, QString path) : site_(std::move(site)), path_(std::move(path)) {}

PageAddress& PageAddress::add(const QString& key, const QString& value)
{
    query_.append({key, value});
    return *this;
}

QString PageAddress::text() const
{
    // The path goes in unencoded, so it must already be in URL form.
    QString address = QStringLiteral("http://") + hostPart(site_.server) + QLatin1Char(':') + site_.port + path_;
    QChar separator = QLatin1Char('?');
    for (const auto& [key, value] : query_) {
        address += separator + encoded(key) + QLatin1Char('=') + encoded(value);
        separator = QLatin1Char('&');
    }
    return address;
}

QUrl PageAddress::url() const
{
    // Strict mode gives an invalid URL for malformed text, and origin() is then empty.
    return QUrl::fromEncoded(text().toUtf8(), QUrl::StrictMode);
}

QString PageAddress::origin() const
{
    return originOf(url());
}

QString originOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QString host = url.host();
    // QUrl::host() returns an IPv6 address without its brackets.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = url.scheme() + QStringLiteral("://") + host;
    const int port = url.port();
    // Port 80 is dropped for http, so addresses with and without it have the same origin.
    if (port != -1 && !(url.scheme() == QLatin1String("http") && port == 80))
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

} // namespace ov::console
