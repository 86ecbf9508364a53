/*
 * Describes the reader for services and orders, which fills two groups of properties in one pass.
 * The marker's attributes give the bill, the customer and the order, whose properties start with
 * "so". The page's controls give the service chosen in the list and what was typed for it. The
 * choice is read before the fields that depend on it.
 */
#include "console/pagereaders/ovServices.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovServices;

const MemberTable<ovServices>& ovServices::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovServices"_s);
        addResultProperties(t);
        publicVariable(t, u"billID"_s, &T::billID);
        // The id of the chosen service, which the rows marked plusSelectedId append to their
        // control ids.
        publicVariable(t, u"sID"_s, &T::sID);
        publicVariable(t, u"sType"_s, &T::sType);
        publicVariable(t, u"sDescription"_s, &T::sDescription);
        publicVariable(t, u"sTax"_s, &T::sTax);
        publicVariable(t, u"sQuantity"_s, &T::sQuantity);
        publicVariable(t, u"sPrice"_s, &T::sPrice);
        publicVariable(t, u"sUnit"_s, &T::sUnit);
        publicVariable(t, u"wsName"_s, &T::wsName);
        publicVariable(t, u"bdID"_s, &T::bdID);
        publicVariable(t, u"Customer"_s, &T::Customer);
        // Read as a double first and then turned into a Currency, so the text has to be a number
        // in the double's form.
        publicVariable(t, u"PreviousAmount"_s, &T::PreviousAmount);
        publicVariable(t, u"soID"_s, &T::soID);
        publicVariable(t, u"soQuantity"_s, &T::soQuantity);
        // The marker's "wsName" attribute fills wsName and not this property.
        publicVariable(t, u"soWsName"_s, &T::soWsName);
        publicVariable(t, u"soType"_s, &T::soType);
        publicVariable(t, u"soDescription"_s, &T::soDescription);
        publicVariable(t, u"soRate"_s, &T::soRate);
        publicVariable(t, u"soUnit"_s, &T::soUnit);
        publicVariable(t, u"soTax"_s, &T::soTax);
        publicVariable(t, u"soDevice"_s, &T::soDevice);
        publicVariable(t, u"soKey"_s, &T::soKey);
        // A string, yet its text passes through a double on the way. Text that is not a number
        // therefore leaves the old value instead of being copied.
        publicVariable(t, u"sAwardPoints"_s, &T::sAwardPoints);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovServices::layout()
{
    // With "12" chosen in "cbServices", the description comes from "txtsDescription12" and the
    // award points from "txtsAwardPoints12". Quantity and price come from "txtQuantity" and
    // "txtPrice" without an id, because they are single fields of the page. The row for sID must
    // stay above the rows that append it. The order's rows do not use it and could stand anywhere.
    static const ReaderLayout readerLayout{
        {
            {{u"ServiceRecord"_s},
             {
                 attribute(u"billID"_s, u"billID"_s),
                 attribute(u"wsName"_s, u"wsName"_s),
                 attribute(u"customer"_s, u"Customer"_s),
                 attribute(u"bdID"_s, u"bdID"_s),
                 attribute(u"sotype"_s, u"soType"_s),
                 attribute(u"soID"_s, u"soID"_s),
                 attribute(u"soDescription"_s, u"soDescription"_s),
                 attribute(u"soUnit"_s, u"soUnit"_s),
                 attribute(u"soTax"_s, u"soTax"_s),
                 attribute(u"soQuantity"_s, u"soQuantity"_s),
                 attribute(u"soRate"_s, u"soRate"_s),
                 attribute(u"soDevice"_s, u"soDevice"_s),
                 attribute(u"soKey"_s, u"soKey"_s),
                 // The service chosen in the page's list; its own fields carry its id.
                 inputValue(u"cbServices"_s, u"sID"_s),
                 inputValue(u"txtsType"_s, u"sType"_s).plusSelectedId(),
                 inputValue(u"txtsDescription"_s, u"sDescription"_s).plusSelectedId(),
                 inputValue(u"txtQuantity"_s, u"sQuantity"_s),
                 inputValue(u"txtPrice"_s, u"sPrice"_s),
                 inputValue(u"txtsUnit"_s, u"sUnit"_s).plusSelectedId(),
                 inputValue(u"txtsTax"_s, u"sTax"_s).plusSelectedId(),
                 inputValue(u"txtsAwardPoints"_s, u"sAwardPoints"_s).plusSelectedId().convertedThroughDouble(),
                 inputValue(u"txtPreviousAmount"_s, u"PreviousAmount"_s).convertedThroughDouble(),
             }},
        },
        {u"cmdAddService"_s, u"cmdServiceCancel"_s, u"cmdUpdateService"_s, u"cmdAcceptOrder"_s,
         u"cmdRemoveOrder"_s},
    };
    return readerLayout;
}

} // namespace ov::console
