#pragma once

#include <QByteArray>
#include <QString>

namespace ov::console {

// The value of the operator's "Authorization" header: "Basic " and the Base64
// form of name ":" password in UTF-8 ("Basic Og==" when both are empty).
QByteArray operatorAuthorization(const QString& name, const QString& password);

} // namespace ov::console
