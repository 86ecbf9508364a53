/*
 * Builds the JavaScript that PageView injects into or runs in a document, and takes in what the
 * bridge script sends back. Script texts come from Qt resources, with the policy put in as
 * literals; report() parses each message and emits messageArrived only for a JSON object.
 */
#include "console/pages/PageBridge.h"

#include <QFile>
#include <QJsonDocument>

namespace ov::console {
namespace {

// A message larger than this is no report of ours.
constexpr qsizetype maxMessageLength = 16 * 1024 * 1024;

QString resourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString jsBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString PageBridge::channelName()
{
    return QStringLiteral("ovBridge");
}

QString PageBridge::scriptSource(const PagePolicy& policy)
{
    QString bridge = resourceText(QStringLiteral(":/ov/PageBridge.js"));
    // Plain text replacement: every occurrence of a marker becomes a bare true or false, so the
    // script must spell the markers exactly so.
    bridge.replace(QStringLiteral("OV_CLICK_GOES_ON"), jsBool(policy.clickGoesOn));
    bridge.replace(QStringLiteral("OV_CONTEXT_MENU"), jsBool(policy.contextMenu));
    // The newlines keep a line comment that ends one script from swallowing the start of the next.
    return resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') + bridge + QLatin1Char('\n') +
           resourceText(QStringLiteral(":/ov/EmptyTabStops.js"));
}

QString PageBridge::policyStatement(const PagePolicy& policy)
{
    return QStringLiteral("window.ovBridge && window.ovBridge.setPolicy(%1, %2);")
        .arg(jsBool(policy.clickGoesOn), jsBool(policy.contextMenu));
}

QString PageBridge::scriptSubmitGuardSource()
{
    return resourceText(QStringLiteral(":/ov/ScriptSubmitGuard.js"));
}

QString PageBridge::submissionOverStatement()
{
    return QStringLiteral("window.ovBridge && window.ovBridge.submissionOver && window.ovBridge.submissionOver();");
}

void PageBridge::report(const QString& message)
{
    // Counts UTF-16 units, not bytes; a length of exactly 16777216 still passes.
    if (message.size() > maxMessageLength)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (document.isObject())
        emit messageArrived(document.object());
}

} // namespace ov::console
