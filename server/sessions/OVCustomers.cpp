/*
 * Holds shared customers in a keyed collection and offers the same operations to callers by name.
 * A null customer is ignored on a direct call but reported as a failure when it comes through the
 * member table.
 */
#include "server/sessions/OVCustomers.h"

#include "server/sessions/CollectionMembers.h"

namespace ov {

void OVCustomers::Add(const CustomerPtr& customer, const QString& Key)
{
    // The null test comes first because an empty Key makes the next line read SessionID from the
    // customer.
    if (customer)
        customers_.add(Key.isEmpty() ? customer->SessionID : Key, customer);
}

OVCustomers::CustomerPtr OVCustomers::Item(const Variant& vntIndexKey) const
{
    // The lookup yields a pointer to the stored entry; no match becomes a null customer.
    const CustomerPtr* found = customers_.item(vntIndexKey);
    return found ? *found : nullptr;
}

const MemberTable<OVCustomers>& OVCustomers::members()
{
    static const MemberTable<OVCustomers> table = [] {
        using T = OVCustomers;
        MemberTable<T> t(QStringLiteral("OVCustomers"));
        // Nothing is no customer to add.
        t.method(QStringLiteral("Add"), [](T& self, const CustomerPtr& customer, const QString& Key) {
            if (!customer)
                return DispatchResult::failure(DispatchErrors::TypeMismatch, QStringLiteral("Type mismatch"),
                                               QStringLiteral("OVCustomers.Add"));
            self.Add(customer, Key);
            return DispatchResult();
        }, defaults(QString()));
        addCollectionMembers(t, UnknownKeyOnRemove::Ignored);
        t.defaultMember(QStringLiteral("Item"));
        return t;
    }();
    return table;
}

} // namespace ov
