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
    messages_.remove(Variant(keyOf(vntIndexKey)));
}

// The set is emptied first, so a failed read leaves it empty rather than stale.
void OVLngMessages::PopulateFromDatabase()
{
    messages_.clear();
    if (!database_)
        return;
    RecordsetPtr rows = database_->GetLngMessages();
    for (; !OVdb::EmptyRecordset(rows) && !rows->eof(); rows->moveNext()) {
        const Variant message = rows->value(u"lmMessage"_s);
        if (hasMessage(message))
            Add(textOf(rows->value(u"lmLngId"_s)) + textOf(rows->value(u"lmMsgId"_s)), textOf(message));
    }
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
        const auto enumerate = [](OVLngMessages& m) {
            std::vector<Variant> out;
            for (const QString& text : m.NewEnum())
                out.emplace_back(text);
            return out;
        };
        MemberTable<OVLngMessages> t(u"OVLngMessages"_s);
        t.get(u"AllMessages"_s, [](OVLngMessages& m, Arguments&) {
             const TextCollectionPtr all = m.AllMessages();
             return DispatchResult(all ? Variant(DispatchPtr(all)) : Variant::null());
         })
            .method(u"Add"_s, [](OVLngMessages& m, Arguments& a) {
                m.Add(textOf(argumentAt(a, 0)), textOf(argumentAt(a, 1)));
                return DispatchResult();
            })
            .get(u"Item"_s, [](OVLngMessages& m, Arguments& a) {
                return DispatchResult(Variant(m.Item(textOf(argumentAt(a, 0)))));
            })
            .get(u"Count"_s, [](OVLngMessages& m, Arguments&) { return DispatchResult(Variant(m.Count())); })
            .method(u"Remove"_s, [](OVLngMessages& m, Arguments& a) {
                m.Remove(textOf(argumentAt(a, 0)));
                return DispatchResult();
            })
            .method(u"NewEnum"_s, [enumerate](OVLngMessages& m, Arguments&) {
                return DispatchResult(Variant(VariantArray::fromList(enumerate(m))));
            })
            .enumerator(enumerate)
            .method(u"PopulateFromDatabase"_s, [](OVLngMessages& m, Arguments&) {
                m.PopulateFromDatabase();
                return DispatchResult();
            })
            .method(u"PopulateAllMessagesFromDatabase"_s, [](OVLngMessages& m, Arguments& a) {
                m.PopulateAllMessagesFromDatabase(textOf(argumentAt(a, 0)));
                return DispatchResult();
            });
        return t;
    }();
    return table;
}

} // namespace ov
