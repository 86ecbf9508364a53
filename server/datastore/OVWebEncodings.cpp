/*
 * Keeps encoding records in a keyed collection and gives late-bound callers access to it. The set
 * holds shared pointers, so a record got from Item is the very one held, and a change to it shows
 * in later look-ups. The member table translates results for scripts: a null pointer becomes Null,
 * and a removal that finds nothing becomes an error.
 */
#include "server/datastore/OVWebEncodings.h"

#include "common/automation/Conversions.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

OVWebEncodingPtr OVWebEncodings::Add(const QString& Name, std::int32_t CodePage, const QString& Charset,
                                     std::int32_t vbCharset, const QString& sKey)
{
    auto encoding = std::make_shared<OVWebEncoding>();
    encoding->Name = Name;
    encoding->CodePage = CodePage;
    encoding->Charset = Charset;
    encoding->vbCharset = vbCharset;
    // A held key adds nothing, so two records added under an empty key would collide and the
    // second be lost. Appended without a key, both stay and are reached by position.
    if (sKey.isEmpty())
        encodings_.append(encoding);
    else
        encodings_.add(sKey, encoding);
    // When sKey was held already, this record is not in the set, and changing it leaves the held
    // one as it was.
    return encoding;
}

OVWebEncodingPtr OVWebEncodings::Item(const Variant& vntIndexKey) const
{
    const OVWebEncodingPtr* found = encodings_.item(vntIndexKey);
    return found ? *found : nullptr;
}

bool OVWebEncodings::Remove(const Variant& vntIndexKey)
{
    return encodings_.remove(vntIndexKey);
}

namespace {

Variant objectOrNothing(const OVWebEncodingPtr& encoding)
{
    return encoding ? Variant(DispatchPtr(encoding)) : Variant::null();
}

Variant addMember(OVWebEncodings& encodings, const QString& Name, std::int32_t CodePage, const QString& Charset,
                  std::int32_t vbCharset, const QString& sKey)
{
    return objectOrNothing(encodings.Add(Name, CodePage, Charset, vbCharset, sKey));
}

} // namespace

const MemberTable<OVWebEncodings>& OVWebEncodings::members()
{
    static const MemberTable<OVWebEncodings> table = [] {
        const auto enumerate = [](OVWebEncodings& e) {
            std::vector<Variant> out;
            for (const OVWebEncodingPtr& encoding : e.NewEnum())
                out.emplace_back(DispatchPtr(encoding));
            return out;
        };
        MemberTable<OVWebEncodings> t(u"OVWebEncodings"_s);
        // Default arguments in C++ do not pass through a function pointer, so the optional sKey
        // gets its empty default here.
        t.method(u"Add"_s, addMember, defaults(QString()))
            .get(u"Item"_s, [](OVWebEncodings& e, const Variant& key) { return objectOrNothing(e.Item(key)); })
            .get(u"Count"_s, &OVWebEncodings::Count)
            .method(u"Remove"_s, [](OVWebEncodings& e, const Variant& key) {
                if (!e.Remove(key))
                    return DispatchResult::failure(DispatchErrors::InvalidProcedureCall,
                                                   u"Invalid procedure call or argument"_s, u"OVWebEncodings.Remove"_s);
                return DispatchResult();
            })
            .method(u"NewEnum"_s, [enumerate](OVWebEncodings& e) { return VariantArray::fromList(enumerate(e)); })
            .enumerator(enumerate)
            .defaultMember(u"Item"_s);
        return t;
    }();
    return table;
}

} // namespace ov
