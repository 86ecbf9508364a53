/*
 * Builds the value for HTTP Basic authentication, turning the text into UTF-8 before Base64.
 */
#include "console/pages/OperatorAuthorization.h"

namespace ov::console {

QByteArray operatorAuthorization(const QString& name, const QString& password)
{
    return QByteArrayLiteral("Basic ") + (name + QLatin1Char(':') + password).toUtf8().toBase64();
}

} // namespace ov::console
