#include "common/settings/SettingsEncoding.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace ov::SettingsEncoding {

namespace {

using namespace Qt::StringLiterals;

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QByteArray Utf16LEMark("\xFF\xFE");
const QByteArray Utf16BEMark("\xFE\xFF");

// The bytes windows-1252 leaves undefined; ICU hands them out as C1 controls,
// which no Windows program writes as text.
constexpr std::array<unsigned char, 5> Undefined1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

// windows-1252 as a table of its 256 bytes, built once from the system's
// decoder; an undefined byte (or every byte, without a decoder) holds 0.
class Windows1252 {
public:
    static const Windows1252& table()
    {
        static const Windows1252 instance;
        return instance;
    }

    char16_t character(unsigned char byte) const { return characters_[byte]; }

    std::optional<QByteArray> encode(const QString& text) const
    {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar c : text) {
            const auto found = bytes_.constFind(c.unicode());
            if (found == bytes_.cend())
                return std::nullopt;
            out += *found;
        }
        return out;
    }

private:
    Windows1252()
    {
        for (int byte = 0; byte < 256; ++byte) {
            if (std::find(Undefined1252.begin(), Undefined1252.end(), byte) != Undefined1252.end())
                continue;
            QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
            const QString one = decoder.decode(QByteArray(1, static_cast<char>(byte)));
            if (!decoder.isValid() || decoder.hasError() || one.size() != 1)
                continue;
            characters_[byte] = one[0].unicode();
            bytes_.insert(one[0].unicode(), static_cast<char>(byte));
        }
    }

    std::array<char16_t, 256> characters_{};
    QHash<char16_t, char> bytes_;
};

Expected<Decoded> refuse(const QString& reason)
{
    return Unexpected(Failure{FileAccessError, {}, reason});
}

// A NUL has no place in a settings file: one there means bytes of another form.
QString nulAt(qsizetype byteOffset)
{
    return u"it holds a NUL at byte offset %1"_s.arg(byteOffset);
}

std::optional<qsizetype> unpairedSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return std::nullopt;
}

Expected<Decoded> decodeUtf16(const QByteArray& bytes, Encoding encoding)
{
    const QByteArray body = bytes.mid(Utf16LEMark.size());
    if (body.size() % 2 != 0)
        return refuse(u"it is UTF-16 with an odd number of bytes (%1)"_s.arg(bytes.size()));
    QStringDecoder decoder(encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    if (const auto at = unpairedSurrogate(text))
        return refuse(u"its UTF-16 holds an unpaired surrogate at byte offset %1"_s.arg(Utf16LEMark.size() + *at * 2));
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        return refuse(nulAt(Utf16LEMark.size() + nul * 2));
    return Decoded{std::move(text), Form{encoding, true}};
}

// UTF-8, or nothing when the bytes are not UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Expected<Decoded> decodeWindows1252(const QByteArray& bytes)
{
    const Windows1252& table = Windows1252::table();
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char16_t character = table.character(byte);
        if (character == 0 && byte != 0)
            return refuse(u"byte 0x%1 at byte offset %2 is neither UTF-8 nor a character of windows-1252"_s
                              .arg(QString::number(byte, 16).toUpper())
                              .arg(i));
        text[i] = QChar(character);
    }
    return Decoded{std::move(text), Form{Encoding::Windows1252, false}};
}

Expected<Decoded> decodeEightBit(const QByteArray& bytes)
{
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return refuse(nulAt(nul));
    if (bytes.startsWith(Utf8Mark)) {
        std::optional<QString> text = decodeUtf8(bytes.mid(Utf8Mark.size()));
        if (!text)
            return refuse(u"it is not UTF-8 after its UTF-8 byte-order mark"_s);
        return Decoded{std::move(*text), Form{Encoding::Utf8, true}};
    }
    if (std::optional<QString> text = decodeUtf8(bytes))
        return Decoded{std::move(*text), Form{Encoding::Utf8, false}};
    return decodeWindows1252(bytes);
}

QByteArray markOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return Utf8Mark;
    case Encoding::Utf16LE:
        return Utf16LEMark;
    case Encoding::Utf16BE:
        return Utf16BEMark;
    case Encoding::Windows1252:
        break;
    }
    return {};
}

std::optional<QByteArray> encodeBody(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16LE:
        return QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringConverter::Flag::Stateless).encode(text));
    case Encoding::Utf16BE:
        return QByteArray(QStringEncoder(QStringEncoder::Utf16BE, QStringConverter::Flag::Stateless).encode(text));
    case Encoding::Windows1252:
        return Windows1252::table().encode(text);
    }
    return std::nullopt;
}

// The bytes of the text in the form, when they read back as the same text in that form.
std::optional<QByteArray> encodeExactly(const QString& text, const Form& form)
{
    std::optional<QByteArray> body = encodeBody(text, form.encoding);
    if (!body)
        return std::nullopt;
    QByteArray bytes = (form.byteOrderMark ? markOf(form.encoding) : QByteArray()) + *body;
    const Expected<Decoded> back = decode(bytes);
    if (!back || back->text != text || back->form != form)
        return std::nullopt;
    return bytes;
}

} // namespace

Expected<Decoded> decode(const QByteArray& bytes)
{
    if (bytes.startsWith(Utf16LEMark))
        return decodeUtf16(bytes, Encoding::Utf16LE);
    if (bytes.startsWith(Utf16BEMark))
        return decodeUtf16(bytes, Encoding::Utf16BE);
    return decodeEightBit(bytes);
}

std::optional<QByteArray> encode(const QString& text, const Form& form)
{
    if (std::optional<QByteArray> bytes = encodeExactly(text, form))
        return bytes;
    return encodeExactly(text, Form{});
}

} // namespace ov::SettingsEncoding
