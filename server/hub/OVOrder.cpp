#include "server/hub/OVOrder.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

using namespace Qt::StringLiterals;

const MemberTable<OVOrder>& OVOrder::members()
{
    static const MemberTable<OVOrder> table = [] {
        using T = OVOrder;
        MemberTable<T> t(u"OVOrder"_s);
        publicVariable(t, u"sBillID"_s, &T::sBillID);
        publicVariable(t, u"sWsName"_s, &T::sWsName);
        publicVariable(t, u"sCustomer"_s, &T::sCustomer);
        publicVariable(t, u"ServiceId"_s, &T::ServiceId);
        publicVariable(t, u"sDescription"_s, &T::sDescription);
        publicVariable(t, u"sQuantity"_s, &T::sQuantity);
        publicVariable(t, u"sType"_s, &T::sType);
        publicVariable(t, u"sUnit"_s, &T::sUnit);
        publicVariable(t, u"sTax"_s, &T::sTax);
        publicVariable(t, u"sRate"_s, &T::sRate);
        publicVariable(t, u"sDevice"_s, &T::sDevice);
        publicVariable(t, u"ServiceKey"_s, &T::ServiceKey);
        publicVariable(t, u"ShowInList"_s, &T::ShowInList);
        return t;
    }();
    return table;
}

} // namespace ov
