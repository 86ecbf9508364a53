/*
 * Describes the general reader of a console window, with one marker kind for ordinary pages and
 * dialogs and one for printing a ticket. Both fill the same properties, but the first takes them
 * from attributes, while the second takes the expiration days, credit and payment from controls of
 * the page. Callers can thus read one set of properties whichever marker was found.
 */
#include "console/pagereaders/ovWebBrowser.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovWebBrowser;

const MemberTable<ovWebBrowser>& ovWebBrowser::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovWebBrowser"_s);
        publicVariable(t, u"CustomerID"_s, &T::CustomerID);
        publicVariable(t, u"billID"_s, &T::billID);
        publicVariable(t, u"CustomerGroup"_s, &T::CustomerGroup);
        // Comes from the attribute of the same name on "ovInstance" and from the control
        // "txtPayment" on "ovPrintInstance".
        publicVariable(t, u"PaymentAmount"_s, &T::PaymentAmount);
        publicVariable(t, u"wsName"_s, &T::wsName);
        publicVariable(t, u"ServiceID"_s, &T::ServiceID);
        publicVariable(t, u"bdID"_s, &T::bdID);
        publicVariable(t, u"ExpirationDays"_s, &T::ExpirationDays);
        publicVariable(t, u"CustomerPassword"_s, &T::CustomerPassword);
        publicVariable(t, u"credit"_s, &T::credit);
        publicVariable(t, u"Amount"_s, &T::Amount);
        publicVariable(t, u"Enabled"_s, &T::Enabled);
        // Set by the print marker alone: -1 when the box is checked, 0 when it is not or is
        // absent. An "ovInstance" marker has no row for it and leaves it unchanged.
        publicVariable(t, u"ChangePassword"_s, &T::ChangePassword);
        // Filled from "eMsg" on an "ovInstance" marker. There is no preset, so a marker without
        // that attribute does not clear an earlier message.
        publicVariable(t, u"ErrorMsg"_s, &T::ErrorMsg);
        publicVariable(t, u"ErrorID"_s, &T::ErrorID);
        addResultProperties(t);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovWebBrowser::layout()
{
    // Amount, wsName, ServiceID, bdID and the error properties have no row under
    // "ovPrintInstance", so reading a print marker does not touch them. Some command ids, such as
    // "EditService" and "CustomerPayment", also stand in the layouts of ovBill or ovCustomer. Each
    // layout has its own list, so an id added here does not reach the other readers.
    static const ReaderLayout readerLayout{
        {
            {{u"ovInstance"_s},
             {
                 attribute(u"CustomerId"_s, u"CustomerID"_s),
                 attribute(u"BillID"_s, u"billID"_s),
                 attribute(u"CustomerGroup"_s, u"CustomerGroup"_s),
                 attribute(u"PaymentAmount"_s, u"PaymentAmount"_s),
                 attribute(u"Amount"_s, u"Amount"_s),
                 attribute(u"wsName"_s, u"wsName"_s),
                 attribute(u"ServiceID"_s, u"ServiceID"_s),
                 attribute(u"bdID"_s, u"bdID"_s),
                 attribute(u"Password"_s, u"CustomerPassword"_s),
                 attribute(u"ExpirationDays"_s, u"ExpirationDays"_s),
                 attribute(u"Credit"_s, u"credit"_s),
                 attribute(u"eMsg"_s, u"ErrorMsg"_s),
                 attribute(u"eID"_s, u"ErrorID"_s),
             }},
            {{u"ovPrintInstance"_s},
             {
                 attribute(u"CustomerId"_s, u"CustomerID"_s),
                 attribute(u"BillID"_s, u"billID"_s),
                 attribute(u"CustomerGroup"_s, u"CustomerGroup"_s),
                 attribute(u"Password"_s, u"CustomerPassword"_s),
                 inputValue(u"txtExpirationDays"_s, u"ExpirationDays"_s),
                 inputValue(u"txtCredit"_s, u"credit"_s),
                 inputChecked(u"chkCanChangePassword"_s, u"ChangePassword"_s).withPreset(std::int16_t(0)),
                 inputValue(u"txtPayment"_s, u"PaymentAmount"_s),
             }},
        },
        {
            // The dialog outcomes.
            u"cmdSuccess"_s, u"cmdSuccessPrint"_s, u"cmdError"_s, u"cmdCancel"_s, u"cmdClose"_s, u"cmdOK"_s,
            // The commands on an object of the page.
            u"EditService"_s, u"AddService"_s, u"cmdRedeemPoints"_s, u"CustomerPayment"_s, u"PrintOpenBill"_s,
            u"BillPayment"_s, u"ContinueBill"_s, u"CustomerInfo"_s, u"EditBill"_s, u"cmdLogon"_s,
            u"EditCustomer"_s, u"BillingHistory"_s, u"CustomerAddnew"_s,
        },
    };
    return readerLayout;
}

} // namespace ov::console
