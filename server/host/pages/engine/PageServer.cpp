/*
 * Gives page scripts path mapping and two text encoders. MapPath works on the path's text alone
 * and never looks at the disk, so a mapped file need not exist; the encoders use no state of the
 * object.
 */
#include "server/host/pages/engine/PageServer.h"

#include <QDir>
#include <QUrl>

namespace ov {

using namespace Qt::StringLiterals;

PageServer::PageServer(QString root, QString pageFolder) : root_(std::move(root)), pageFolder_(std::move(pageFolder)) {}

DispatchResult PageServer::MapPath(const QString& path) const
{
    const QString relative = QString(path).replace(u'\\', u'/');
    const QString base = relative.startsWith(u'/') ? root_ : pageFolder_;
    // cleanPath resolves ".." and doubled slashes before the check below, which would otherwise
    // pass a path that climbs out further on.
    const QString mapped = QDir::cleanPath(base + u'/' + relative);
    // The added slash keeps out siblings: with root /srv/www, "/../www2/x" becomes /srv/www2/x,
    // which starts with the root's text but lies outside it. root_ must itself be clean and
    // without a trailing slash.
    if (mapped != root_ && !mapped.startsWith(root_ + u'/'))
        return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, u"The path leaves the web root"_s,
                                       u"Server.MapPath"_s);
    return DispatchResult(Variant(mapped));
}

QString PageServer::HTMLEncode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"_s; break;
        case u'<': out += u"&lt;"_s; break;
        case u'>': out += u"&gt;"_s; break;
        case u'"': out += u"&quot;"_s; break;
        case u'\'': out += u"&#39;"_s; break;
        default: out += c;
        }
    }
    return out;
}

QString PageServer::URLEncode(const QString& text)
{
    // A plus sign in the text is already %2B here, so "+" stands only for a space: "a b+c" gives
    // "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

const MemberTable<PageServer>& PageServer::members()
{
    using S = PageServer;
    static const MemberTable<S> table = [] {
        MemberTable<S> t(u"Server"_s);
        t.method(u"MapPath"_s, &S::MapPath)
            .method(u"HTMLEncode"_s, [](S&, const QString& text) { return HTMLEncode(text); })
            .method(u"URLEncode"_s, [](S&, const QString& text) { return URLEncode(text); });
        return t;
    }();
    return table;
}

} // namespace ov
