/*
 * Holds one request and derives from its raw parts what filter and pages ask for: the cleaned
 * path, the query and the Basic credentials. All of that is worked out once in the constructor;
 * later calls only look things up. The member table offers the same values to scripts, with bytes
 * turned into text.
 */
#include "server/host/web/WebRequest.h"

#include <QUrl>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using R = WebRequest;

QString text(const QByteArray& bytes)
{
    // Bytes that are not valid UTF-8 become replacement characters, so a script cannot get a
    // binary body back unchanged.
    return QString::fromUtf8(bytes);
}

// One form for every spelling of the same path, so that what the filter checks
// is what the host serves: "//t.html" and "/./t.html" are "/t.html". ".." stays
// (the root refuses it).
QString cleaned(const QString& path)
{
    QStringList kept;
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        if (segment != u".")
            kept << segment;
    QString result = u'/' + kept.join(u'/');
    // A final "." names a folder too: "/a/." becomes "/a/". With no segments left the result is
    // already "/", and a second slash would spoil it.
    const bool folder = path.endsWith(u'/') || path.endsWith(u"/."_s);
    if (folder && !kept.isEmpty())
        result += u'/';
    return result;
}

void addMembers(MemberTable<R>& t)
{
    t.get(u"method"_s, [](R& r) { return r.method(); })
        .get(u"path"_s, [](R& r) { return r.path(); })
        .get(u"rawPath"_s, [](R& r) { return r.rawPath(); })
        .get(u"queryString"_s, [](R& r) { return r.query().toString(QUrl::FullyEncoded); })
        .method(u"queryItem"_s, &R::queryItem)
        .method(u"header"_s, [](R& r, const QString& name) { return text(r.header(name.toLatin1())); })
        .get(u"body"_s, [](R& r) { return text(r.body()); })
        .get(u"remoteAddress"_s, [](R& r) { return r.remoteAddress().toString(); })
        .get(u"basicUser"_s, [](R& r) { return r.basicUser(); })
        .get(u"basicPassword"_s, [](R& r) { return r.basicPassword(); });
}

} // namespace

WebRequest::WebRequest(Parts parts) : parts_(std::move(parts))
{
    readTarget();
    readBasicCredentials();
}

const MemberTable<WebRequest>& WebRequest::members()
{
    // Built at the first call and then shared by all requests.
    static const MemberTable<R> table = [] {
        MemberTable<R> t(u"WebRequest"_s);
        addMembers(t);
        return t;
    }();
    return table;
}

void WebRequest::readTarget()
{
    const qsizetype mark = parts_.target.indexOf('?');
    const QByteArray pathPart = mark < 0 ? parts_.target : parts_.target.left(mark);
    rawPath_ = QString::fromLatin1(pathPart);
    // Decoding comes after the split and before the cleaning: "%3F" in a path does not start a
    // query, and "/%2e/t.html" is still cleaned to "/t.html".
    path_ = cleaned(QUrl::fromPercentEncoding(pathPart));
    if (mark < 0)
        return;
    // A form's query writes a blank as "+".
    QByteArray queryPart = parts_.target.mid(mark + 1);
    // Only a literal "+" is a blank. A real plus arrives as "%2B", which this leaves alone:
    // "a+b%2Bc" reads as "a b+c".
    queryPart.replace('+', "%20");
    query_.setQuery(QString::fromLatin1(queryPart));
}

QString WebRequest::queryItem(const QString& name) const
{
    // The first match wins when a name is repeated; the others are reached through query().
    for (const auto& [key, value] : query_.queryItems(QUrl::FullyDecoded))
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray WebRequest::header(const QByteArray& name) const
{
    // Only the first header of that name is returned; a caller that needs repeated ones walks
    // headers().
    for (const auto& [key, value] : parts_.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void WebRequest::readBasicCredentials()
{
    static const QByteArray Scheme = "basic";
    const QByteArray value = header("Authorization").trimmed();
    const qsizetype blank = value.indexOf(' ');
    // Another scheme, or a header without a blank, leaves both credentials empty, just as a
    // missing header does.
    if (blank < 0 || value.left(blank).compare(Scheme, Qt::CaseInsensitive) != 0)
        return;
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(blank + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return;
    const QString credentials = QString::fromUtf8(*decoded);
    // Only the first colon separates, so a password may contain more: "user:a:b" gives "user" and
    // "a:b".
    const qsizetype colon = credentials.indexOf(u':');
    if (colon < 0)
        return;
    basicUser_ = credentials.left(colon);
    basicPassword_ = credentials.mid(colon + 1);
}

} // namespace ov
