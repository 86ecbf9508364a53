#include "server/sessions/WireCodePage.h"

#include "common/settings/RegistryModule.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QHash>

#include <array>
#include <optional>

namespace ov {

namespace {

bool isUsable(const QString& name)
{
    return QStringEncoder(name.toLatin1().constData()).isValid()
        && QStringDecoder(name.toLatin1().constData()).isValid();
}

} // namespace

// Tables of a single-byte code page, built once from its decoder: building an
// ICU converter costs more than coding a whole message, and a kept ICU encoder
// does not report later failures reliably. A multi-byte code page takes the
// converters' own road.
struct WireCodePage::Converters {
    static constexpr int ByteValues = 256;

    explicit Converters(const QString& name) : codecName(name.toLatin1()) { buildTables(); }

    void buildTables()
    {
        QByteArray all(ByteValues, Qt::Uninitialized);
        for (int b = 0; b < ByteValues; ++b)
            all[b] = static_cast<char>(b);
        if (QString(decoder().decode(all)).size() != ByteValues)
            return; // some byte leads a longer sequence
        for (int b = 0; b < ByteValues; ++b) {
            const QString one = decoder().decode(all.mid(b, 1));
            if (one.size() != 1)
                return;
            toText[b] = one[0];
            if (one[0] != QChar::ReplacementCharacter && !toByte.contains(one[0]))
                toByte.insert(one[0], static_cast<char>(b));
        }
        for (auto [character, byte] : toByte.asKeyValueRange())
            if (character.unicode() < LowCharacters)
                lowToByte[character.unicode()] = static_cast<unsigned char>(byte);
        singleByte = true;
    }

    QStringEncoder encoder() const { return QStringEncoder(codecName.constData(), QStringConverter::Flag::Stateless); }
    QStringDecoder decoder() const { return QStringDecoder(codecName.constData(), QStringConverter::Flag::Stateless); }

    // nullopt for a multi-byte code page. Every byte value is in the table, so a
    // character it lacks has no place in the code page and goes out as the
    // default character (a surrogate pair as one).
    std::optional<QByteArray> encodeByTable(const QString& text) const
    {
        if (!singleByte)
            return std::nullopt;
        QByteArray out(text.size(), Qt::Uninitialized); // a byte a character at most
        char* next = out.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (unit < LowCharacters && lowToByte[unit] >= 0) {
                *next++ = static_cast<char>(lowToByte[unit]);
                continue;
            }
            const auto found = toByte.constFind(text[i]);
            if (found != toByte.cend()) {
                *next++ = *found;
                continue;
            }
            *next++ = UnmappableCharacter;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        out.truncate(next - out.data());
        return out;
    }

    QByteArray codecName;
    bool singleByte = false;
    std::array<QChar, ByteValues> toText{};
    QHash<QChar, char> toByte;
    // The characters below U+0100 straight by their value (-1: not in the code
    // page), since nearly every message is made of them.
    static constexpr int LowCharacters = 256;
    std::array<int, LowCharacters> lowToByte = filledWith(-1);

private:
    static std::array<int, LowCharacters> filledWith(int value)
    {
        std::array<int, LowCharacters> table;
        table.fill(value);
        return table;
    }
};

WireCodePage::WireCodePage(const QString& name)
    : name_(isUsable(name) ? name : QString::fromLatin1(DefaultName)),
      converters_(std::make_shared<Converters>(name_))
{
}

WireCodePage WireCodePage::configured()
{
    return WireCodePage(RegistryModule::GetRegSetting(QString::fromLatin1(SettingSection),
                                                      QString::fromLatin1(SettingKey),
                                                      QString::fromLatin1(DefaultName)));
}

QByteArray WireCodePage::fromText(const QString& text) const
{
    if (auto bytes = converters_->encodeByTable(text))
        return *bytes;
    QStringEncoder encoder = converters_->encoder();
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError())
        return whole;
    // Some character has no place in the code page: go one code point at a
    // time and put the ANSI default character in its place.
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder single = converters_->encoder();
        const QByteArray one = single.encode(QStringView(text).mid(i, length));
        out += single.hasError() ? QByteArray(1, UnmappableCharacter) : one;
        i += length;
    }
    return out;
}

QString WireCodePage::toText(const QByteArray& bytes) const
{
    if (!converters_->singleByte)
        return converters_->decoder().decode(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = converters_->toText[static_cast<unsigned char>(bytes[i])];
    return text;
}

bool WireCodePage::carries(const QString& text) const
{
    return toText(fromText(text)) == text;
}

} // namespace ov
