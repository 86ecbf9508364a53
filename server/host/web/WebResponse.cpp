#include "server/host/web/WebResponse.h"

#include "common/automation/Conversions.h"
#include "common/automation/VariantArray.h"

#include <algorithm>
#include <utility>

namespace ov {

namespace {

using namespace Qt::StringLiterals;
using R = WebResponse;

const QByteArray ContentTypeHeader = "Content-Type";

// A script writes text, or bytes as an array of numbers 0 to 255.
void writeValue(R& response, const Variant& value)
{
    if (!value.isArray()) {
        response.write(textOf(value));
        return;
    }
    QByteArray bytes;
    for (const Variant& item : value.asArray().elements())
        bytes.append(static_cast<char>(toLong(item).value_or(0) & 0xff));
    response.write(bytes);
}

void addMembers(MemberTable<R>& t)
{
    t.method(u"write"_s, writeValue)
        .get(u"status"_s, [](R& r) { return static_cast<std::int32_t>(r.status()); })
        .let(u"status"_s, [](R& r, std::int32_t status) { r.setStatus(status); })
        .get(u"contentType"_s, [](R& r) { return r.contentType(); })
        .let(u"contentType"_s, [](R& r, const QString& type) { r.setContentType(type); })
        .method(u"setHeader"_s,
                [](R& r, const QString& name, const QString& value) { r.setHeader(name.toLatin1(), value.toUtf8()); })
        .get(u"handled"_s, [](R& r) { return r.isHandled(); })
        .let(u"handled"_s, [](R& r, bool handled) { r.setHandled(handled); })
        .get(u"deferred"_s, [](R& r) { return r.isDeferred(); })
        .let(u"deferred"_s, [](R& r, bool deferred) { r.setDeferred(deferred); })
        .method(u"end"_s, &R::end)
        .get(u"ended"_s, [](R& r) { return r.isEnded(); });
}

} // namespace

WebResponse::WebResponse(Sender sender) : sender_(std::move(sender)) {}

const MemberTable<WebResponse>& WebResponse::members()
{
    static const MemberTable<R> table = [] {
        MemberTable<R> t(u"WebResponse"_s);
        addMembers(t);
        return t;
    }();
    return table;
}

void WebResponse::clientGone()
{
    if (auto gone = std::exchange(onClientGone_, {}))
        gone();
}

void WebResponse::write(const QString& text)
{
    write(text.toUtf8());
}

void WebResponse::write(const QByteArray& bytes)
{
    if (ended_)
        return;
    if (!begun_) {
        body_.append(bytes);
        return;
    }
    // Never more than the length the head promised.
    const QByteArray piece = bytes.left(length_ - sent_);
    sent_ += piece.size();
    if (stream_ && !piece.isEmpty())
        stream_->piece(piece);
    else
        body_.append(piece);
}

void WebResponse::beginBody(qint64 length)
{
    if (ended_ || begun_)
        return;
    begun_ = true;
    length_ = std::max<qint64>(length, 0);
    body_.clear();
    if (stream_)
        stream_->head(*this, length_);
}

void WebResponse::cut()
{
    if (ended_)
        return;
    ended_ = true;
    if (stream_)
        stream_->finish(false);
}

bool WebResponse::hasRoom() const
{
    return !stream_ || stream_->hasRoom();
}

void WebResponse::whenRoom(std::function<void()> resume)
{
    if (stream_)
        stream_->whenRoom(std::move(resume));
    else if (resume)
        resume();
}

void WebResponse::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : headers_)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    headers_.append({name, value});
}

QByteArray WebResponse::header(const QByteArray& name) const
{
    for (const auto& header : headers_)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

void WebResponse::setContentType(const QString& contentType)
{
    setHeader(ContentTypeHeader, contentType.toUtf8());
}

QString WebResponse::contentType() const
{
    return QString::fromUtf8(header(ContentTypeHeader));
}

void WebResponse::end()
{
    if (ended_)
        return;
    if (begun_ && sent_ < length_)
        return cut();
    ended_ = true;
    if (begun_ && stream_)
        stream_->finish(true);
    else if (sender_)
        sender_(*this);
}

} // namespace ov
