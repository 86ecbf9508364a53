/*
 * Answers a page's reads from the web request it refers to, which must outlive it. The query and
 * form are parsed once at construction, while server variables, cookies and the body are looked up
 * at each call. members() publishes these reads to scripts, with Item as the default member.
 */
#include "server/host/pages/engine/PageRequest.h"

#include "server/host/web/WebRequest.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

bool isFormBody(const WebRequest& request)
{
    // A prefix test, so a type followed by parameters such as "; charset=utf-8" still counts as a
    // form.
    return request.header("Content-Type").trimmed().toLower().startsWith("application/x-www-form-urlencoded");
}

} // namespace

PageRequest::PageRequest(const WebRequest& request)
    : request_(request),
      rawQuery_(request.query().query(QUrl::FullyEncoded).toUtf8()),
      query_(rawQuery_),
      form_(isFormBody(request) ? FormFields(request.body()) : FormFields())
{
}

QString PageRequest::QueryString(const QString& name) const
{
    return query_.value(name);
}

QString PageRequest::Form(const QString& name) const
{
    return form_.value(name);
}

QString PageRequest::Item(const QString& name) const
{
    // Presence decides, not the value: with "?a=" in the query and a=1 in the form, Item("a") is
    // empty.
    return query_.contains(name) ? query_.value(name) : form_.value(name);
}

QString PageRequest::ServerVariables(const QString& name) const
{
    const QString key = name.toUpper();
    if (key == u"REQUEST_METHOD"_s)
        return request_.method();
    if (key == u"PATH_INFO"_s)
        return request_.path();
    if (key == u"QUERY_STRING"_s)
        return QString::fromUtf8(rawQuery_);
    if (key == u"REMOTE_ADDR"_s)
        return request_.remoteAddress().toString();
    if (key == u"AUTH_USER"_s)
        return request_.basicUser();
    // HTTP_USER_AGENT, for example, reads the header USER-AGENT.
    if (key.startsWith(u"HTTP_"_s))
        return QString::fromUtf8(request_.header(key.mid(5).replace(u'_', u'-').toLatin1()));
    return {};
}

QString PageRequest::Cookies(const QString& name) const
{
    for (const QByteArray& part : request_.header("Cookie").split(';')) {
        const qsizetype equals = part.indexOf('=');
        // The first match wins, and a part without a name before its '=' is skipped. Only the
        // first '=' divides, so "a=b=c" gives "b=c" for a.
        if (equals > 0 && QString::fromUtf8(part.left(equals).trimmed()).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part.mid(equals + 1).trimmed()));
    }
    return {};
}

QString PageRequest::Body() const
{
    return QString::fromUtf8(request_.body());
}

const MemberTable<PageRequest>& PageRequest::members()
{
    using R = PageRequest;
    static const MemberTable<R> table = [] {
        MemberTable<R> t(u"Request"_s);
        t.get(u"QueryString"_s, &R::QueryString)
            .get(u"Form"_s, &R::Form)
            .get(u"Item"_s, &R::Item)
            .get(u"ServerVariables"_s, &R::ServerVariables)
            .get(u"Cookies"_s, &R::Cookies)
            .get(u"Body"_s, &R::Body)
            .defaultMember(u"Item"_s);
        return t;
    }();
    return table;
}

} // namespace ov
