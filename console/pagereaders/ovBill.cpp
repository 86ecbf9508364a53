/*
 * Describes the bill reader in two static tables: the properties open to automation callers, and
 * the markers, data rows and commands of its pages. The layout rows refer to properties by the
 * strings registered in the member table, so a rename in one table has to be made in the other.
 * The objects of the class share both tables and hold just the values read.
 */
#include "console/pagereaders/ovBill.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovBill;

const MemberTable<ovBill>& ovBill::members()
{
    // The lambda runs once, on the first call. C++ makes a concurrent first call wait until the
    // table is complete.
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovBill"_s);
        addResultProperties(t);
        // The string is the name that callers and layout rows use, and the pointer ties it to the
        // C++ member. The two may differ from the page's attribute name: "bTime" lands in
        // billCreationTime.
        publicVariable(t, u"billID"_s, &T::billID);
        publicVariable(t, u"wsName"_s, &T::wsName);
        publicVariable(t, u"billCreationTime"_s, &T::billCreationTime);
        publicVariable(t, u"Amount"_s, &T::Amount);
        publicVariable(t, u"payment"_s, &T::payment);
        publicVariable(t, u"credit"_s, &T::credit);
        publicVariable(t, u"Customer"_s, &T::Customer);
        publicVariable(t, u"canReopen"_s, &T::canReopen);
        publicVariable(t, u"Password"_s, &T::Password);
        publicVariable(t, u"AwardedPoints"_s, &T::AwardedPoints);
        publicVariable(t, u"PointsPayment"_s, &T::PointsPayment);
        publicVariable(t, u"bdServiceID"_s, &T::bdServiceID);
        publicVariable(t, u"bdServiceDescription"_s, &T::bdServiceDescription);
        publicVariable(t, u"bdQuantity"_s, &T::bdQuantity);
        publicVariable(t, u"bdAmount"_s, &T::bdAmount);
        publicVariable(t, u"bdID"_s, &T::bdID);
        // The rate is a Currency while the amounts beside it are doubles. Attribute text that does
        // not convert to Currency leaves the old rate in place.
        publicVariable(t, u"bdServiceRate"_s, &T::bdServiceRate);
        publicVariable(t, u"bdAwardedPoints"_s, &T::bdAwardedPoints);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovBill::layout()
{
    // Both marker kinds fill billID, wsName and Customer, but the attribute "AwardedPoints" lands
    // in AwardedPoints for a bill and in bdAwardedPoints for a line. No row has a preset, so an
    // attribute missing from the marker leaves the property as it was.
    static const ReaderLayout readerLayout{
        {
            {{u"ovbill"_s},
             {
                 attribute(u"BillID"_s, u"billID"_s),
                 attribute(u"wsName"_s, u"wsName"_s),
                 attribute(u"bTime"_s, u"billCreationTime"_s),
                 attribute(u"Amount"_s, u"Amount"_s),
                 attribute(u"Payment"_s, u"payment"_s),
                 attribute(u"Credit"_s, u"credit"_s),
                 attribute(u"Customer"_s, u"Customer"_s),
                 attribute(u"CanReopen"_s, u"canReopen"_s),
                 attribute(u"Password"_s, u"Password"_s),
                 attribute(u"AwardedPoints"_s, u"AwardedPoints"_s),
                 attribute(u"PointsPayment"_s, u"PointsPayment"_s),
             }},
            {{u"ovbillservice"_s},
             {
                 attribute(u"wsName"_s, u"wsName"_s),
                 attribute(u"BillID"_s, u"billID"_s),
                 attribute(u"bdID"_s, u"bdID"_s),
                 attribute(u"ServiceID"_s, u"bdServiceID"_s),
                 attribute(u"ServiceDescription"_s, u"bdServiceDescription"_s),
                 attribute(u"ServiceQuantity"_s, u"bdQuantity"_s),
                 attribute(u"ServiceRate"_s, u"bdServiceRate"_s),
                 attribute(u"Customer"_s, u"Customer"_s),
                 attribute(u"AwardedPoints"_s, u"bdAwardedPoints"_s),
             }},
        },
        {u"PrintOpenBill"_s, u"BillPayment"_s, u"CloseOpenBill"_s, u"ReopenBill"_s, u"ContinueBill"_s,
         u"CustomerInfo"_s, u"EditService"_s, u"DeleteService"_s, u"AddService"_s, u"EditBill"_s},
    };
    return readerLayout;
}

} // namespace ov::console
