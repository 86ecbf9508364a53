/*
 * Describes the reader for items bought with points. The page holds a set of fields for each item
 * in its list, and the id of the chosen item is part of those fields' control ids. The chosen id
 * is therefore read first, and the item's type, description, unit and tax are then looked up with
 * it.
 */
#include "console/pagereaders/ovRedemptionItem.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovRedemptionItem;

const MemberTable<ovRedemptionItem>& ovRedemptionItem::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovRedemptionItem"_s);
        addResultProperties(t);
        publicVariable(t, u"cID"_s, &T::cID);
        // Other rows build their control ids from this value, so it is data and lookup key at
        // once.
        publicVariable(t, u"sID"_s, &T::sID);
        publicVariable(t, u"sType"_s, &T::sType);
        publicVariable(t, u"sDescription"_s, &T::sDescription);
        publicVariable(t, u"sUnit"_s, &T::sUnit);
        publicVariable(t, u"sTax"_s, &T::sTax);
        publicVariable(t, u"sQuantity"_s, &T::sQuantity);
        publicVariable(t, u"sPriceInUnits"_s, &T::sPriceInUnits);
        publicVariable(t, u"sPriceInPoints"_s, &T::sPriceInPoints);
        publicVariable(t, u"TicketId"_s, &T::TicketId);
        publicVariable(t, u"TicketPassword"_s, &T::TicketPassword);
        // Filled from the control's value text, which must convert to a 16-bit integer. It is 0
        // when the control is absent.
        publicVariable(t, u"CanChangePassword"_s, &T::CanChangePassword);
        publicVariable(t, u"ExpirationDays"_s, &T::ExpirationDays);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovRedemptionItem::layout()
{
    // If "cbRedemptionItems" holds "7", the type is read from "txtsType7" and the unit from
    // "txtsUnit7". Moving such a row above the one for sID would look it up with the id left from
    // before. Quantity, prices and the ticket's fields exist once per page and take no id.
    static const ReaderLayout readerLayout{
        {
            {{u"RedemptionItem"_s},
             {
                 attribute(u"cId"_s, u"cID"_s),
                 // The item chosen in the page's list; its own fields carry its id.
                 inputValue(u"cbRedemptionItems"_s, u"sID"_s),
                 inputValue(u"txtsType"_s, u"sType"_s).plusSelectedId(),
                 inputValue(u"txtsDescription"_s, u"sDescription"_s).plusSelectedId(),
                 inputValue(u"txtsUnit"_s, u"sUnit"_s).plusSelectedId(),
                 inputValue(u"txtsTax"_s, u"sTax"_s).plusSelectedId(),
                 inputValue(u"txtQuantity"_s, u"sQuantity"_s),
                 inputValue(u"txtInUnits"_s, u"sPriceInUnits"_s),
                 inputValue(u"txtInPoints"_s, u"sPriceInPoints"_s),
                 inputValue(u"chkCanChangePassword"_s, u"CanChangePassword"_s).withPreset(std::int16_t(0)),
                 inputValue(u"txtExpirationDays"_s, u"ExpirationDays"_s),
                 inputValue(u"txtID"_s, u"TicketId"_s),
                 inputValue(u"txtPassword"_s, u"TicketPassword"_s),
             }},
        },
        {u"cmdCancel"_s, u"cmdRedeem"_s, u"cmdRedeemPrint"_s},
    };
    return readerLayout;
}

} // namespace ov::console
