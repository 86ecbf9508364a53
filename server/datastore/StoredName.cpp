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
// does, with ASCII letters in lower case only. Into `ways`, which the caller
// keeps from one character to the next: a long id allocates nothing per character.
void spellingsOf(char32_t c, std::vector<char32_t>& ways)
{
    const char32_t f = folded(c);
    ways.assign(1, f);
    const QHash<char32_t, std::vector<char32_t>>& table = foldedFrom();
    const auto found = table.constFind(f);
    if (found == table.cend())
        return;
    for (const char32_t other : *found)
        if (other >= 0x80)
            ways.push_back(other);
}

void append(QString& text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(char16_t(c));
    }
}

} // namespace

Spellings spellingsInStore(const QString& id, int most)
{
    Spellings result{{QString()}, true};
    std::vector<char32_t> ways;
    const QList<uint> characters = id.toUcs4();
    for (const uint c : characters) {
        spellingsOf(char32_t(c), ways);
        if (result.texts.size() * qsizetype(ways.size()) > most) {
            result.whole = false;
            break;
        }
        // Each spelling grows in place: a long id costs its length, never its square.
        if (ways.size() == 1) {
            for (QString& text : result.texts)
                append(text, ways.front());
            continue;
        }
        QStringList longer;
        longer.reserve(result.texts.size() * qsizetype(ways.size()));
        for (const QString& start : std::as_const(result.texts))
            for (const char32_t way : ways) {
                longer << start;
                append(longer.back(), way);
            }
        result.texts = std::move(longer);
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
