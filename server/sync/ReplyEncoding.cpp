#include "server/sync/ReplyEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// A declaration longer than this is no declaration the server reads.
constexpr qsizetype LongestDeclaration = 1024;

// An encoding name as XML writes one; anything else names no encoding, and is
// never repeated in the log.
bool isEncodingName(const QByteArray& name)
{
    static const QRegularExpression pattern(u"^[A-Za-z][A-Za-z0-9._-]{0,63}$"_s);
    return pattern.match(QString::fromLatin1(name)).hasMatch();
}

std::optional<QStringConverter::Encoding> byteOrderMark(const QByteArray& body)
{
    return QStringConverter::encodingForData(body);
}

// The encoding named in "<?xml version="1.0" encoding="..."?>" at the very
// start; empty when there is no such declaration or it names none.
QByteArray declaredEncoding(const QByteArray& body)
{
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    if (end < 0 || end > LongestDeclaration)
        return {};
    static const QRegularExpression encoding(uR"(\sencoding\s*=\s*(["'])([^"']*)\1)"_s);
    const QRegularExpressionMatch found = encoding.match(QString::fromLatin1(body.left(end)));
    return found.hasMatch() ? found.captured(2).toLatin1() : QByteArray();
}

// The charset parameter of a Content-Type such as "text/xml; charset=ISO-8859-1".
QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

QByteArray ReplyEncoding::nameOf(const QByteArray& body, const QByteArray& contentType)
{
    if (const auto marked = byteOrderMark(body))
        return QByteArray(QStringConverter::nameForEncoding(*marked));
    if (QByteArray declared = declaredEncoding(body); !declared.isEmpty())
        return declared;
    if (QByteArray charset = charsetOf(contentType); !charset.isEmpty())
        return charset;
    return QByteArrayLiteral("UTF-8");
}

ReplyEncoding::Text ReplyEncoding::text(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray name = nameOf(body, contentType);
    if (!isEncodingName(name))
        return Unexpected(u"the reply names no encoding the server can read"_s);
    // The decoder leaves a leading byte order mark out of the text.
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return Unexpected(u"the reply's encoding \"%1\" cannot be read"_s.arg(QString::fromLatin1(name)));
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return Unexpected(u"the reply is not %1 text"_s.arg(QString::fromLatin1(name)));
    return text;
}

} // namespace ov
