/*
 * Copies translated texts from the database into two keyed sets and answers look-ups from memory.
 * Both loads walk a recordset to its end and then close it, but they treat the old set
 * differently. The main set is emptied in place, while the one-language set is replaced by a new
 * object, so a page still holding the earlier one keeps its texts. Without a database both loads
 * end with an empty set.
 */
#include "server/datastore/OVLngMessages.h"

#include "common/automation/Conversions.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

// A row without a text is left out, so that it cannot hide a later row's.
bool hasMessage(const Variant& message)
{
    return !textOf(message).isEmpty();
}

} // namespace

QString OVLngMessages::keyOf(const QString& id)
{
    return u'K' + id;
}

void OVLngMessages::Add(const QString& ID, const QString& lngMessage)
{
    messages_.add(keyOf(ID), lngMessage);
}

QString OVLngMessages::Item(const QString& vntIndexKey) const
{
    const QString* text = messages_.find(keyOf(vntIndexKey));
    return text ? *text : QString();
}

void OVLngMessages::Remove(const QString& vntIndexKey)
{
    // With the K in front the argument is text, so "3" asks for the key K3 and not for the third
    // position.
    messages_.remove(Variant(keyOf(vntIndexKey)));
}

// The set is emptied first, so a failed read leaves it empty rather than stale.
void OVLngMessages::PopulateFromDatabase()
{
    messages_.clear();
    if (!database_)
        return;
    RecordsetPtr rows = database_->GetLngMessages();
    // EmptyRecordset has to come first: it covers a null or unopened recordset, on which eof()
    // must not be asked.
    for (; !OVdb::EmptyRecordset(rows) && !rows->eof(); rows->moveNext()) {
        const Variant message = rows->value(u"lmMessage"_s);
        if (hasMessage(message))
            Add(textOf(rows->value(u"lmLngId"_s)) + textOf(rows->value(u"lmMsgId"_s)), textOf(message));
    }
    // A null recordset ends the loop too, hence the test before closing.
    if (rows)
        rows->close();
}

void OVLngMessages::PopulateAllMessagesFromDatabase(const QString& lngID)
{
    allMessages_ = std::make_shared<TextCollection>();
    if (!database_)
        return;
    RecordsetPtr rows = database_->LanguageMessages(lngID);
    for (; !OVdb::EmptyRecordset(rows) && !rows->eof(); rows->moveNext()) {
        const Variant message = rows->value(u"lmMessage"_s);
        if (hasMessage(message))
            allMessages_->add(keyOf(textOf(rows->value(u"lmMsgId"_s))), textOf(message));
    }
    if (rows)
        rows->close();
}

const MemberTable<OVLngMessages>& OVLngMessages::members()
{
    static const MemberTable<OVLngMessages> table = [] {
        // Works on the copy that NewEnum makes, so a text added or removed while a caller walks
        // the list does not disturb the walk.
        const auto enumerate = [](OVLngMessages& m) {
            std::vector<Variant> out;
            for (const QString& text : m.NewEnum())
                out.emplace_back(text);
            return out;
        };
        MemberTable<OVLngMessages> t(u"OVLngMessages"_s);
        // Before the first load of every language the set is Null, not Nothing.
        t.get(u"AllMessages"_s, [](OVLngMessages& m) {
             const TextCollectionPtr all = m.AllMessages();
             return all ? Variant(DispatchPtr(all)) : Variant::null();
         })
            .method(u"Add"_s, &OVLngMessages::Add)
            .get(u"Item"_s, &OVLngMessages::Item)
            .get(u"Count"_s, &OVLngMessages::Count)
            .method(u"Remove"_s, &OVLngMessages::Remove)
            .method(u"NewEnum"_s, [enumerate](OVLngMessages& m) { return VariantArray::fromList(enumerate(m)); })
            .enumerator(enumerate)
            .method(u"PopulateFromDatabase"_s, &OVLngMessages::PopulateFromDatabase)
            .method(u"PopulateAllMessagesFromDatabase"_s, &OVLngMessages::PopulateAllMessagesFromDatabase);
        return t;
    }();
    return table;
}

} // namespace ov
