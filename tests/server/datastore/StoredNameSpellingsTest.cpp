// The spellings an id is asked of the store under, grown in place character
// by character, against the product of every character's spellings built
// whole for each prefix (the way that cost a long id its square), over a
// table of ids: ASCII, letters that fold into ASCII ones (the Kelvin sign,
// the long s), Greek sigmas, a letter beyond the 16-bit plane, and long ids.
#include "server/datastore/StoredName.h"

#include <QChar>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// Every character the store tells apart that folds as `c` does, found once
// for each character of the table's ids.
QStringList waysOf(char32_t c)
{
    static std::map<char32_t, QStringList> found;
    const char32_t f = QChar::toCaseFolded(c);
    if (const auto known = found.find(f); known != found.end())
        return known->second;
    QStringList ways{QString::fromUcs4(&f, 1)};
    for (char32_t other = 0x80; other <= 0x10FFFF; ++other)
        if ((other < 0xD800 || other > 0xDFFF) && other != f && QChar::toCaseFolded(other) == f)
            ways << QString::fromUcs4(&other, 1);
    return found[f] = ways;
}

StoredName::Spellings product(const QString& id, int most)
{
    StoredName::Spellings result{{QString()}, true};
    for (const uint c : id.toUcs4()) {
        const QStringList ways = waysOf(char32_t(c));
        if (result.texts.size() * ways.size() > most) {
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

std::set<QString> asSet(const QStringList& texts)
{
    return {texts.begin(), texts.end()};
}

TEST(StoredNameSpellings, GrownInPlaceTheyAreTheProductOfEachCharactersSpellings)
{
    const QString beyondThePlane = QString::fromUcs4(U"\U00010400x");
    const std::vector<std::pair<QString, int>> cases{
        {u""_s, 64},
        {u"Guest12"_s, 64},
        {u"kasse"_s, 64},
        {u"ΣΊΣΥΦΟΣ"_s, 64},
        {u"ΣΊΣΥΦΟΣ"_s, 8},
        {u"Jürgen"_s, 2},
        {beyondThePlane, 64},
        {QString(3000, u'x') + u"k"_s + QString(3000, u'Y'), 64},
        {u"s"_s.repeated(10), 64},
    };
    for (const auto& [id, most] : cases) {
        const StoredName::Spellings grown = StoredName::spellingsInStore(id, most);
        const StoredName::Spellings whole = product(id, most);
        EXPECT_EQ(grown.whole, whole.whole) << id.left(40).toStdString();
        EXPECT_EQ(grown.texts.size(), whole.texts.size()) << id.left(40).toStdString();
        EXPECT_EQ(asSet(grown.texts), asSet(whole.texts)) << id.left(40).toStdString();
    }
}

} // namespace
} // namespace ov
