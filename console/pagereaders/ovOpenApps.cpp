/*
 * Describes the reader of running applications, which takes its three values from the attributes
 * of one kind of marker and nothing from the page's controls.
 */
#include "console/pagereaders/ovOpenApps.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovOpenApps;

const MemberTable<ovOpenApps>& ovOpenApps::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovOpenApps"_s);
        addResultProperties(t);
        // A 32-bit integer, so the attribute's text must convert to one. Otherwise the previous
        // value stays, which is 0 in a new reader.
        publicVariable(t, u"appHwnd"_s, &T::appHwnd);
        publicVariable(t, u"appName"_s, &T::appName);
        publicVariable(t, u"wsName"_s, &T::wsName);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovOpenApps::layout()
{
    static const ReaderLayout readerLayout{
        {
            {{u"AppRecord"_s},
             {
                 attribute(u"appHwnd"_s, u"appHwnd"_s),
                 attribute(u"appName"_s, u"appName"_s),
                 attribute(u"wsName"_s, u"wsName"_s),
             }},
        },
        {u"cmdEndTask"_s, u"cmdCancel"_s},
    };
    return readerLayout;
}

} // namespace ov::console
