/*
 * Describes the customer reader, which takes a customer from marker attributes or a payment from a
 * form. The payment marker names the same customer with shorter attributes, and the amount and the
 * two options come from controls on the page.
 */
#include "console/pagereaders/ovCustomer.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovCustomer;

const MemberTable<ovCustomer>& ovCustomer::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovCustomer"_s);
        addResultProperties(t);
        publicVariable(t, u"CustomerID"_s, &T::CustomerID);
        publicVariable(t, u"IsVisitor"_s, &T::IsVisitor);
        publicVariable(t, u"CustomerGroup"_s, &T::CustomerGroup);
        publicVariable(t, u"billID"_s, &T::billID);
        publicVariable(t, u"Amount"_s, &T::Amount);
        // Holds -1 when the box is checked and 0 when not, hence a 16-bit integer and not a bool.
        publicVariable(t, u"CloseBill"_s, &T::CloseBill);
        publicVariable(t, u"PrintBill"_s, &T::PrintBill);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovCustomer::layout()
{
    // The presets clear both options first, so a form without those boxes yields 0 and not a value
    // left from before. Amount has no preset and keeps its old value if "txtAmount" is absent. The
    // id "ovOptions" also marks a message form in ovMessage, so the class of the reader decides
    // how such a marker is read.
    static const ReaderLayout readerLayout{
        {
            {{u"CustomerRecord"_s, u"ovOptions"_s},
             {
                 attribute(u"CustomerId"_s, u"CustomerID"_s),
                 attribute(u"IsVisitor"_s, u"IsVisitor"_s),
                 attribute(u"CustomerGroup"_s, u"CustomerGroup"_s),
             }},
            {{u"CustomerAddPayment"_s},
             {
                 attribute(u"cID"_s, u"CustomerID"_s),
                 attribute(u"cGroup"_s, u"CustomerGroup"_s),
                 attribute(u"bID"_s, u"billID"_s),
                 inputValue(u"txtAmount"_s, u"Amount"_s),
                 inputChecked(u"chkCloseBill"_s, u"CloseBill"_s).withPreset(std::int16_t(0)),
                 // Read by its value text, as the payment pages give it.
                 inputValue(u"chkPrintBill"_s, u"PrintBill"_s).withPreset(std::int16_t(0)),
             }},
        },
        {u"CustomerPayment"_s, u"EditCustomer"_s, u"BillingHistory"_s, u"CustomerAddnew"_s, u"CustomerCancel"_s,
         u"SaveAndClose"_s, u"cmdCancel"_s, u"cmdRedeemPoints"_s, u"cmdOK"_s},
    };
    return readerLayout;
}

} // namespace ov::console
