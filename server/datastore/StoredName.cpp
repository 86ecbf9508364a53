#include "server/datastore/StoredName.h"

#include <QHash>

#include <vector>

namespace ov::StoredName {

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

char32_t folded(char32_t c)
{
    return QChar::toCaseFolded(c);
}

// Every character by its folded form, for the characters whose folded form
// is another one; built once, on first use.
const QHash<char32_t, std::vector<char32_t>>& foldedFrom()
{
    static const QHash<char32_t, std::vector<char32_t>> table = [] {
        QHash<char32_t, std::vector<char32_t>> t;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const char32_t f = folded(c);
            if (f != c)
                t[f].push_back(c);
        }
        return t;
    }();
    return table;
}

// The spellings of one character the store tells apart: those folding as it
// does, with ASCII letters in lower case only.
std::vector<QString> spellingsOf(char32_t c)
{
    const char32_t f = folded(c);
    std::vector<QString> out{QString::fromUcs4(&f, 1)};
    for (const char32_t other : foldedFrom().value(f))
        if (other >= 0x80)
            out.push_back(QString::fromUcs4(&other, 1));
    return out;
}

} // namespace

Spellings spellingsInStore(const QString& id, int most)
{
    Spellings result{{QString()}, true};
    const QList<uint> characters = id.toUcs4();
    for (const uint c : characters) {
        const std::vector<QString> ways = spellingsOf(char32_t(c));
        if (result.texts.size() * qsizetype(ways.size()) > most) {
            result.whole = false;
            break;
        }
        QStringList longer;
        for (const QString& start : result.texts)
            for (const QString& way : ways)
                longer << start + way;
        result.texts = longer;
    }
    return result;
}

bool same(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

bool sameInStore(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

} // namespace ov::StoredName
