/*
 * Binds the public fields of an encoding record to the names that late-bound callers use; the
 * table is built at the first call and shared by all records.
 */
#include "server/datastore/OVWebEncoding.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

const MemberTable<OVWebEncoding>& OVWebEncoding::members()
{
    static const MemberTable<OVWebEncoding> table = [] {
        MemberTable<OVWebEncoding> t(u"OVWebEncoding"_s);
        publicVariable(t, u"Name"_s, &OVWebEncoding::Name);
        publicVariable(t, u"CodePage"_s, &OVWebEncoding::CodePage);
        publicVariable(t, u"Charset"_s, &OVWebEncoding::Charset);
        publicVariable(t, u"vbCharset"_s, &OVWebEncoding::vbCharset);
        return t;
    }();
    return table;
}

} // namespace ov
