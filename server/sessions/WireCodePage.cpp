#include "server/sessions/WireCodePage.h"

#include "common/settings/RegistryModule.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace ov {

namespace {

bool isUsable(const QString& name)
{
    return QStringEncoder(name.toLatin1().constData()).isValid()
        && QStringDecoder(name.toLatin1().constData()).isValid();
}

} // namespace

WireCodePage::WireCodePage(const QString& name)
    : name_(isUsable(name) ? name : QString::fromLatin1(DefaultName))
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
    QStringEncoder encoder(name_.toLatin1().constData(), QStringConverter::Flag::Stateless);
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError())
        return whole;
    // Some character has no place in the code page: go one code point at a
    // time and put the ANSI default character in its place.
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder single(name_.toLatin1().constData(), QStringConverter::Flag::Stateless);
        const QByteArray one = single.encode(QStringView(text).mid(i, length));
        out += single.hasError() ? QByteArray(1, UnmappableCharacter) : one;
        i += length;
    }
    return out;
}

QString WireCodePage::toText(const QByteArray& bytes) const
{
    QStringDecoder decoder(name_.toLatin1().constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace ov
