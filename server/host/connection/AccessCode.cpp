#include "server/host/connection/AccessCode.h"

#include "common/rpc/AccessCodeMatch.h"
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
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), RandomBytes / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool AccessCode::matches(const QString& candidate) const
{
    return rpc::accessCodeMatches(code_, candidate);
}

} // namespace ov
