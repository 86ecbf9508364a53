/*
 * Serves texts to scripts through a member table built on first use and shared by all instances; a
 * missing key or position reads as an empty text, not as an error.
 */
#include "server/datastore/TextCollection.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

QString TextCollection::Item(const Variant& keyOrPosition) const
{
    const QString* found = texts_.item(keyOrPosition);
    return found ? *found : QString();
}

const MemberTable<TextCollection>& TextCollection::members()
{
    static const MemberTable<TextCollection> table = [] {
        const auto enumerate = [](TextCollection& c) {
            // A copy of the texts, so what is returned does not follow later changes to the
            // collection.
            std::vector<Variant> out;
            for (const QString& text : c.texts())
                out.emplace_back(text);
            return out;
        };
        MemberTable<TextCollection> t(u"Collection"_s);
        t.get(u"Item"_s, &TextCollection::Item)
            .get(u"Count"_s, &TextCollection::Count)
            .defaultMember(u"Item"_s)
            .enumerator(enumerate);
        return t;
    }();
    return table;
}

} // namespace ov
