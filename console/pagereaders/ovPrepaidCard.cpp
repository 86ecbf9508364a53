/*
 * Describes the ticket reader, which combines the group's data from the marker with the values
 * typed into the page. Its rows depend on their order: presets come before the rows that replace
 * them, and the group credit is settled after both credits have been read.
 */
#include "console/pagereaders/ovPrepaidCard.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovPrepaidCard;

namespace {

// A ticket credit of -2 keeps the customer's own credit; a group credit of -1
// is unlimited, and then the credit typed into the page stands for the group's.
constexpr double OwnCredit = -2;
// Tested against cardGroupCredit, the value from the marker, and not against the typed credit.
constexpr double UnlimitedGroupCredit = -1;
// Tells a ticket without a bill apart from the 0 that a new reader holds before it has read
// anything.
constexpr std::int32_t NoBill = -1;

} // namespace

const MemberTable<ovPrepaidCard>& ovPrepaidCard::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovPrepaidCard"_s);
        addResultProperties(t);
        publicVariable(t, u"cardId"_s, &T::cardId);
        publicVariable(t, u"cardPassword"_s, &T::cardPassword);
        // Takes the typed "txtCredit". The marker's attribute "cardCredit" goes to cardGroupCredit
        // instead, in spite of the shared name.
        publicVariable(t, u"cardCredit"_s, &T::cardCredit);
        publicVariable(t, u"cardPayment"_s, &T::cardPayment);
        publicVariable(t, u"cardGroup"_s, &T::cardGroup);
        publicVariable(t, u"cardVisitor"_s, &T::cardVisitor);
        publicVariable(t, u"cardEnabled"_s, &T::cardEnabled);
        publicVariable(t, u"cardChangePassword"_s, &T::cardChangePassword);
        publicVariable(t, u"cardGroupCredit"_s, &T::cardGroupCredit);
        publicVariable(t, u"ExpirationDays"_s, &T::ExpirationDays);
        publicVariable(t, u"CustomerID"_s, &T::CustomerID);
        publicVariable(t, u"CustomerPassword"_s, &T::CustomerPassword);
        publicVariable(t, u"billID"_s, &T::billID);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovPrepaidCard::layout()
{
    // With the attribute cardCredit at -1 and 20 typed, cardGroupCredit starts at -1, cardCredit
    // goes from -2 to 20, and the own-property row then copies 20 into cardGroupCredit. With the
    // attribute at 50 that row does not apply and the group credit stays 50. The preset of billID
    // must stay above its attribute row, or it would overwrite the bill just read with -1.
    static const ReaderLayout readerLayout{
        {
            {{u"PrepaidCardRecord"_s},
             {
                 attribute(u"cardID"_s, u"cardId"_s),
                 attribute(u"cardPassword"_s, u"cardPassword"_s),
                 attribute(u"cardGroup"_s, u"cardGroup"_s),
                 attribute(u"cardVisitor"_s, u"cardVisitor"_s),
                 attribute(u"cardEnabled"_s, u"cardEnabled"_s),
                 attribute(u"cardCredit"_s, u"cardGroupCredit"_s),
                 preset(u"cardCredit"_s, OwnCredit),
                 preset(u"cardPayment"_s, 0.0),
                 inputValue(u"txtCredit"_s, u"cardCredit"_s),
                 ownProperty(u"cardCredit"_s, u"cardGroupCredit"_s).onlyWhen(UnlimitedGroupCredit),
                 inputValue(u"txtPayment"_s, u"cardPayment"_s),
                 inputValue(u"chkCanChangePassword"_s, u"cardChangePassword"_s).withPreset(false),
                 preset(u"billID"_s, NoBill),
                 inputValue(u"txtCustomerId"_s, u"CustomerID"_s),
                 inputValue(u"txtPassword"_s, u"CustomerPassword"_s),
                 attribute(u"BillID"_s, u"billID"_s),
                 inputValue(u"txtExpirationDays"_s, u"ExpirationDays"_s),
             }},
        },
        {u"CardAccept"_s, u"CardPrint"_s, u"CardLogon"_s, u"LogonCustomer"_s, u"LogonCancel"_s, u"cmdCancel"_s,
         u"cmdProceed"_s},
    };
    return readerLayout;
}

} // namespace ov::console
