#include "common/rpc/CborText.h"

#include "common/rpc/CborHead.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace ov::rpc {
namespace {

bool hasSurrogate(QStringView text)
{
    for (const QChar c : text)
        if (c.isSurrogate())
            return true;
    return false;
}

} // namespace

QByteArray CborText::utf8(QStringView text)
{
    // The encoder writes U+FFFD for a lone surrogate, where toUtf8 writes '?';
    // stateless, it does so for one at the end too, instead of keeping it for
    // a next part.
    if (!hasSurrogate(text))
        return text.toUtf8();
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder(text);
}

QString CborText::sendable(const QString& text)
{
    if (!hasSurrogate(text))
        return text;
    return QString::fromUtf8(utf8(text));
}

QString CborText::of(const QCborValue& value)
{
    if (!value.isString())
        return {};
    // Qt's own reading of a CBOR text drops a leading U+FEFF, so the bytes are
    // decoded here with it kept. The head is one definite text head: the value
    // was read and checked as CBOR already.
    const QByteArray cbor = value.toCbor();
    const auto* at = reinterpret_cast<const uchar*>(cbor.constData());
    const uchar* const end = at + cbor.size();
    quint64 length = 0;
    if (at == end || !readHeadArgument(++at, end, cbor.front() & 0x1f, length) || quint64(end - at) != length)
        return value.toString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(at, end - at));
}

} // namespace ov::rpc
