#pragma once

#include <QCborValue>
#include <QString>

namespace ov::rpc {

// A text as the protocol carries it, whole whatever its first character: a
// text crosses as UTF-8, a lone surrogate in it as U+FFFD (it has no UTF-8
// form), and a leading U+FEFF is a character of the text, never a byte order
// mark to drop.
class CborText {
public:
    // The text as it reads once it has crossed: lone surrogates become U+FFFD.
    static QString sendable(const QString& text);
    static QByteArray utf8(QStringView text);
    // The text a decoded value holds, a leading U+FEFF kept.
    static QString of(const QCborValue& value);
};

} // namespace ov::rpc
