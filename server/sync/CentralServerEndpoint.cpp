#include "server/sync/CentralServerEndpoint.h"

#include "common/settings/RegistryModule.h"
#include "server/services/OptionValues.h"
#include "server/sync/SynchText.h"

#include <QUrl>

namespace ov {

QString CentralServerEndpoint::CentralServerURL(const OptionValues& options)
{
    return QStringLiteral("http://") + options.gCentralServerNameOrIPaddress + u':'
           + QString::number(options.gCentralServerHTTPport) + u'/';
}

QString CentralServerEndpoint::topicURL(const OptionValues& options, const QString& topic)
{
    return CentralServerURL(options) + QString::fromLatin1(QUrl::toPercentEncoding(topic)) + u'/';
}

bool CentralServerEndpoint::isTopic(const QString& topic)
{
    return topic != u"." && topic != u"..";
}

int CentralServerEndpoint::timeoutMs()
{
    constexpr int MsPerSecond = 1000;
    constexpr int LongestSeconds = 24 * 60 * 60;
    const QString text = RegistryModule::GetRegSetting(QStringLiteral("MultiSite"), QStringLiteral("TimeoutSeconds"),
                                                       QString::number(DefaultTimeoutSeconds));
    const int seconds = wholeNumber32(text).value_or(0);
    return (seconds > 0 && seconds <= LongestSeconds ? seconds : DefaultTimeoutSeconds) * MsPerSecond;
}

} // namespace ov
