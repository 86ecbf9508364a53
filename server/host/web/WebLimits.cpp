/*
 * Fills a WebLimits from the WebHost section of the settings, one key per limit, each with its
 * default as the fallback. The limit for a single body, maxBodyBytes, has no key and keeps its
 * built-in value.
 */
#include "server/host/web/WebLimits.h"

#include "common/automation/Conversions.h"
#include "common/settings/RegistryModule.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

int setting(const QString& key, int fallback)
{
    const QString text = RegistryModule::GetRegSetting(u"WebHost"_s, key, QString::number(fallback));
    // Text that cannot be converted counts as 0 and so ends in the fallback, as "0" or "-5" do.
    // The 32-bit type caps every setting at 2147483647, byte limits included.
    const std::int32_t value = toLong(Variant(text)).value_or(0);
    return value > 0 ? value : fallback;
}

std::chrono::milliseconds seconds(const QString& key, int fallback)
{
    // The conversion to milliseconds is implicit: 5 becomes 5000 ms.
    return std::chrono::seconds(setting(key, fallback));
}

} // namespace

WebLimits WebLimits::fromSettings()
{
    WebLimits limits;
    limits.headerTimeout = seconds(u"HeaderTimeoutSeconds"_s, DefaultHeaderTimeoutSeconds);
    limits.stallTimeout = seconds(u"StallTimeoutSeconds"_s, DefaultStallTimeoutSeconds);
    limits.keepAlive = seconds(u"KeepAliveSeconds"_s, DefaultKeepAliveSeconds);
    limits.maxConnectionsPerAddress = setting(u"MaxConnectionsPerAddress"_s, DefaultMaxConnectionsPerAddress);
    limits.maxConnections = setting(u"MaxConnections"_s, DefaultMaxConnections);
    limits.maxHeaderBytes = setting(u"MaxHeaderBytes"_s, DefaultMaxHeaderBytes);
    limits.maxHeaderLines = setting(u"MaxHeaderLines"_s, DefaultMaxHeaderLines);
    limits.maxBodyBytesHeld = setting(u"MaxBodyBytesHeld"_s, DefaultMaxBodyBytesHeld);
    limits.maxAnswerBytesHeld = setting(u"MaxAnswerBytesHeld"_s, DefaultMaxAnswerBytesHeld);
    return limits;
}

} // namespace ov
