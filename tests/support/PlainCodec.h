#pragma once

#include "server/sessions/MessageCodec.h"

namespace ov::test {

// A codec that leaves messages unscrambled, one Latin-1 byte per character, so
// that tests can read what went onto the wire.
class PlainCodec : public MessageCodec {
public:
    QByteArray encode(const QString& plain) const override { return plain.toLatin1(); }
    QString decode(const QByteArray& bytes) const override { return QString::fromLatin1(bytes); }
    int split(QString& text, std::vector<QString>& table) const override
    {
        text = text.trimmed();
        const int upper = static_cast<int>(table.size()) - 1;
        int count = 1;
        table[1].clear();
        for (QChar c : text) {
            if (c != u'|') {
                table[static_cast<std::size_t>(count)] += c;
                continue;
            }
            if (++count > upper)
                return count;
            table[static_cast<std::size_t>(count)].clear();
        }
        return count;
    }
};

} // namespace ov::test
