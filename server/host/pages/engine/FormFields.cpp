/*
 * Splits an encoded query or form body once, at construction, into decoded pairs kept in their
 * order; lookups then scan that list.
 */
#include "server/host/pages/engine/FormFields.h"

#include <QStringList>
#include <QUrl>

namespace ov {

namespace {

QString decoded(QByteArray part)
{
    // Must come before the percent decoding: "a+b%2Bc" becomes "a b+c", whereas the other order
    // would lose the escaped plus.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

FormFields::FormFields(const QByteArray& encoded)
{
    for (const QByteArray& pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives "a" the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        // A bare name is present with an empty value, so contains tells it from an absent one.
        if (equals < 0)
            fields_.append({decoded(pair), QString()});
        else
            fields_.append({decoded(pair.left(equals)), decoded(pair.mid(equals + 1))});
    }
}

QString FormFields::value(const QString& name) const
{
    QStringList values;
    for (const auto& [key, value] : fields_)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    return values.join(QStringLiteral(", "));
}

bool FormFields::contains(const QString& name) const
{
    for (const auto& field : fields_)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace ov
