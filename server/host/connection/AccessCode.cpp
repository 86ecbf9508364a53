#include "server/host/connection/AccessCode.h"

#include "common/rpc/AccessCodeMatch.h"
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace ov {

using namespace Qt::StringLiterals;

Expected<AccessCode> AccessCode::loadOrCreate()
{
    QString code = stored();
    if (!code.isEmpty())
        return AccessCode(code);
    code = generate();
    // A code that is not stored is one no console can know.
    const Expected<void> written =
        SettingsFile::ofProgramFolder().write(QString::fromLatin1(Section), QString::fromLatin1(Key), code);
    if (!written)
        return Unexpected(Failure{written.error().code, written.error().source,
                                  u"The access code cannot be stored: "_s + written.error().description});
    return AccessCode(code);
}

QString AccessCode::stored()
{
    return RegistryModule::GetRegSetting(QString::fromLatin1(Section), QString::fromLatin1(Key), QString());
}

QString AccessCode::generate()
{
    QByteArray bytes(RandomBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), RandomBytes / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool AccessCode::matches(const QString& candidate) const
{
    return rpc::accessCodeMatches(code_, candidate);
}

} // namespace ov
