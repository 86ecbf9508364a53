/*
 * Keeps the code that callers must present in the registry settings, creates a random one when
 * none is stored, and compares candidates with it.
 */
#include "server/host/AccessCode.h"

#include "common/settings/RegistryModule.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace ov {

AccessCode AccessCode::loadOrCreate()
{
    QString code = stored();
    if (code.isEmpty()) {
        code = generate();
        RegistryModule::SaveRegSetting(QString::fromLatin1(Section), QString::fromLatin1(Key), code);
        // A code that could not be stored is one no console can know: refuse every caller.
        if (stored() != code)
            code.clear();
    }
    return AccessCode(code);
}

QString AccessCode::stored()
{
    return RegistryModule::GetRegSetting(QString::fromLatin1(Section), QString::fromLatin1(Key), QString());
}

QString AccessCode::generate()
{
    QByteArray bytes(RandomBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, hence the division by 4; RandomBytes must be a multiple of 4,
    // or the last bytes stay unset. The hex text has two characters per byte.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), RandomBytes / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool AccessCode::matches(const QString& candidate) const
{
    if (code_.isEmpty())
        return false;
    const QByteArray expected = code_.toUtf8();
    const QByteArray given = candidate.toUtf8();
    // Unequal lengths count as a difference from the start, yet the loop still runs over the whole
    // expected code, so its length does not depend on where the first wrong character is.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(i < given.size() ? given[i] : 0);
    return difference == 0;
}

} // namespace ov
