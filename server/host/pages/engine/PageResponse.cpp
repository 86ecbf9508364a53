#include "server/host/pages/engine/PageResponse.h"

#include "common/automation/Conversions.h"
#include "server/host/web/WebResponse.h"

#include <QStringList>

#include <cmath>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

DispatchResult invalidArgument(const QString& description)
{
    return DispatchResult::failure(DispatchErrors::InvalidProcedureCall, description, u"Response"_s);
}

// Header names and values never carry a line break: one would start a header
// or a body of the writer's choosing.
bool breaksHeader(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// The length and framing of the answer are the host's: a page that set them
// could make the client read another answer into this one.
bool isFramingHeader(const QString& name)
{
    return name.compare(u"Content-Length"_s, Qt::CaseInsensitive) == 0
        || name.compare(u"Transfer-Encoding"_s, Qt::CaseInsensitive) == 0;
}

// The text a value writes: a number as the server writes every number (at
// most 15 significant digits), NaN and the infinities by their script names,
// an array its items' texts joined by commas (an inner array's the same way),
// as the script writes an array, and an object its default value.
QString writtenText(const Variant& value)
{
    if (value.isObject() && value.asObject()) {
        const DispatchResult inner = value.asObject()->get(QString());
        return inner.ok() && !inner.value().isObject() ? writtenText(inner.value()) : QString();
    }
    if (value.isArray()) {
        QStringList items;
        for (const Variant& item : value.asArray().elements())
            items << writtenText(item);
        return items.join(u',');
    }
    if (value.type() == Variant::Type::Double && !std::isfinite(value.asDouble())) {
        const double number = value.asDouble();
        return std::isnan(number) ? u"NaN"_s : number > 0 ? u"Infinity"_s : u"-Infinity"_s;
    }
    return textOf(value);
}

} // namespace

PageResponse::PageResponse(PageOutput& output, Stop stop)
    : output_(output), stop_(std::move(stop)), contentType_(u"text/html"_s)
{
}

void PageResponse::stop()
{
    if (stop_)
        stop_();
}

DispatchResult PageResponse::written(bool ok)
{
    if (!ok)
        stop();
    return DispatchResult();
}

DispatchResult PageResponse::Write(const Variant& value)
{
    return written(output_.write(writtenText(value)));
}

DispatchResult PageResponse::BinaryWrite(const Variant& bytes)
{
    if (!bytes.isArray())
        return DispatchResult::failure(DispatchErrors::TypeMismatch, u"Type mismatch"_s, u"Response.BinaryWrite"_s);
    QByteArray data;
    for (const Variant& item : bytes.asArray().elements()) {
        const auto byte = toLong(item);
        if (!byte || *byte < 0 || *byte > 255)
            return invalidArgument(u"Invalid procedure call or argument"_s);
        data.append(char(*byte));
    }
    return written(output_.write(data));
}

DispatchResult PageResponse::setStatus(const Variant& status)
{
    const auto number = status.isNumeric() ? toLong(status) : std::optional<std::int32_t>(leadingNumber(textOf(status)));
    if (!number || *number < 100 || *number > 999)
        return invalidArgument(u"Invalid procedure call or argument"_s);
    status_ = *number;
    return DispatchResult();
}

DispatchResult PageResponse::setCharset(const QString& name)
{
    if (!output_.setCharset(name))
        return invalidArgument(u"Invalid procedure call or argument"_s);
    return DispatchResult();
}

DispatchResult PageResponse::AddHeader(const QString& name, const QString& value)
{
    if (name.isEmpty() || breaksHeader(name) || breaksHeader(value) || name.contains(u':') || isFramingHeader(name))
        return invalidArgument(u"Invalid procedure call or argument"_s);
    headers_.append({name.toUtf8(), value.toUtf8()});
    return DispatchResult();
}

DispatchResult PageResponse::Redirect(const QString& url)
{
    if (breaksHeader(url))
        return invalidArgument(u"Invalid procedure call or argument"_s);
    status_ = HttpStatus::Found;
    headers_.append({"Location", url.toUtf8()});
    output_.clear();
    End();
    return DispatchResult();
}

void PageResponse::End()
{
    ended_ = true;
    stop();
}

void PageResponse::Clear()
{
    output_.clear();
}

void PageResponse::applyTo(WebResponse& response) const
{
    response.setStatus(status_);
    for (const auto& [name, value] : headers_)
        response.setHeader(name, value);
    // A content type that names its own character set keeps it.
    const bool namesCharset = contentType_.contains(u"charset="_s, Qt::CaseInsensitive);
    response.setContentType(namesCharset ? contentType_ : contentType_ + u"; charset="_s + output_.charset());
    response.write(output_.bytes());
}

const MemberTable<PageResponse>& PageResponse::members()
{
    using R = PageResponse;
    static const MemberTable<R> table = [] {
        MemberTable<R> t(u"Response"_s);
        t.method(u"Write"_s, &R::Write)
            .method(u"BinaryWrite"_s, &R::BinaryWrite)
            .get(u"Status"_s, &R::status)
            .let(u"Status"_s, &R::setStatus)
            .get(u"ContentType"_s, [](R& r) { return r.contentType(); })
            .let(u"ContentType"_s, [](R& r, const QString& type) -> DispatchResult {
                if (breaksHeader(type))
                    return invalidArgument(u"Invalid procedure call or argument"_s);
                r.setContentType(type);
                return DispatchResult();
            })
            .get(u"Charset"_s, [](R& r) { return r.output_.charset(); })
            .let(u"Charset"_s, &R::setCharset)
            .method(u"AddHeader"_s, &R::AddHeader)
            .method(u"Redirect"_s, &R::Redirect)
            .method(u"End"_s, &R::End)
            .method(u"Clear"_s, &R::Clear);
        return t;
    }();
    return table;
}

} // namespace ov
