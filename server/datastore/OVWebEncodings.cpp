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
    if (sKey.isEmpty())
        encodings_.append(encoding);
    else
        encodings_.add(sKey, encoding);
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

DispatchResult typeMismatch(const QString& member)
{
    return DispatchResult::failure(DispatchErrors::TypeMismatch, u"Type mismatch"_s, u"OVWebEncodings."_s + member);
}

DispatchResult addMember(OVWebEncodings& encodings, Arguments& a)
{
    const auto codePage = toLong(argumentAt(a, 1));
    const auto vbCharset = toLong(argumentAt(a, 3));
    if (!codePage || !vbCharset)
        return typeMismatch(u"Add"_s);
    const Variant& key = argumentAt(a, 4); // optional
    return DispatchResult(objectOrNothing(encodings.Add(textOf(argumentAt(a, 0)), *codePage,
                                                        textOf(argumentAt(a, 2)), *vbCharset,
                                                        key.isMissing() ? QString() : textOf(key))));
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
        t.method(u"Add"_s, addMember)
            .get(u"Item"_s, [](OVWebEncodings& e, Arguments& a) {
                return DispatchResult(objectOrNothing(e.Item(argumentAt(a, 0))));
            })
            .get(u"Count"_s, [](OVWebEncodings& e, Arguments&) { return DispatchResult(Variant(e.Count())); })
            .method(u"Remove"_s, [](OVWebEncodings& e, Arguments& a) {
                if (!e.Remove(argumentAt(a, 0)))
                    return DispatchResult::failure(DispatchErrors::InvalidProcedureCall,
                                                   u"Invalid procedure call or argument"_s, u"OVWebEncodings.Remove"_s);
                return DispatchResult();
            })
            .method(u"NewEnum"_s, [enumerate](OVWebEncodings& e, Arguments&) {
                return DispatchResult(Variant(VariantArray::fromList(enumerate(e))));
            })
            .enumerator(enumerate)
            .defaultMember(u"Item"_s);
        return t;
    }();
    return table;
}

} // namespace ov
