#include "server/datastore/OVWebEncoding.h"

#include "common/automation/Conversions.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

template <class Field>
void addVariable(MemberTable<OVWebEncoding>& table, const QString& name, Field OVWebEncoding::*field)
{
    table.get(name, [field](OVWebEncoding& e, Arguments&) { return DispatchResult(Variant(e.*field)); });
    table.let(name, [field, name](OVWebEncoding& e, Arguments& a) {
        const Variant& value = a.empty() ? Variant() : a.back();
        if constexpr (std::is_same_v<Field, QString>) {
            e.*field = textOf(value);
        } else {
            const auto number = toLong(value);
            if (!number)
                return DispatchResult::failure(DispatchErrors::TypeMismatch, u"Type mismatch"_s,
                                               u"OVWebEncoding."_s + name);
            e.*field = *number;
        }
        return DispatchResult();
    });
}

} // namespace

const MemberTable<OVWebEncoding>& OVWebEncoding::members()
{
    static const MemberTable<OVWebEncoding> table = [] {
        MemberTable<OVWebEncoding> t(u"OVWebEncoding"_s);
        addVariable(t, u"Name"_s, &OVWebEncoding::Name);
        addVariable(t, u"CodePage"_s, &OVWebEncoding::CodePage);
        addVariable(t, u"Charset"_s, &OVWebEncoding::Charset);
        addVariable(t, u"vbCharset"_s, &OVWebEncoding::vbCharset);
        return t;
    }();
    return table;
}

} // namespace ov
