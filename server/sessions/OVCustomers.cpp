#include "server/sessions/OVCustomers.h"

#include "server/sessions/CollectionMembers.h"

namespace ov {

void OVCustomers::Add(const CustomerPtr& customer, const QString& Key)
{
    if (customer)
        customers_.add(Key.isEmpty() ? customer->SessionID : Key, customer);
}

OVCustomers::CustomerPtr OVCustomers::Item(const Variant& vntIndexKey) const
{
    const CustomerPtr* found = customers_.item(vntIndexKey);
    return found ? *found : nullptr;
}

const MemberTable<OVCustomers>& OVCustomers::members()
{
    static const MemberTable<OVCustomers> table = [] {
        using T = OVCustomers;
        MemberTable<T> t(QStringLiteral("OVCustomers"));
        t.method(QStringLiteral("Add"), [](T& self, Arguments& args) {
            const Variant& object = argumentAt(args, 0);
            auto customer = object.isObject() ? std::dynamic_pointer_cast<OVCustomer>(object.asObject()) : nullptr;
            const auto key = optionalArgumentAs<QString>(args, 1, QString());
            if (!customer || !key)
                return typeMismatch(QStringLiteral("Add"));
            self.Add(customer, *key);
            return DispatchResult();
        });
        addCollectionMembers(t, UnknownKeyOnRemove::Ignored);
        t.defaultMember(QStringLiteral("Item"));
        return t;
    }();
    return table;
}

} // namespace ov
