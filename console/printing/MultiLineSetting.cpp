#include "console/printing/MultiLineSetting.h"

namespace ov::MultiLineSetting {

namespace {

QChar unescaped(QChar next)
{
    if (next == u'n')
        return QChar(u'\n');
    if (next == u'r')
        return QChar(u'\r');
    if (next == u'0')
        return QChar(u'\0');
    return next;
}

} // namespace

QString stored(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QString read(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'\\' && i + 1 < stored.size())
            out += unescaped(stored[++i]);
        else
            out += stored[i];
    }
    return out;
}

} // namespace ov::MultiLineSetting
