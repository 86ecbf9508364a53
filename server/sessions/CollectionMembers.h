#pragma once

#include "common/automation/PropertyBinding.h"

namespace ov {

inline DispatchResult invalidArgument(const QString& source)
{
    return DispatchResult::failure(DispatchErrors::InvalidProcedureCall,
                                   QStringLiteral("Invalid procedure call or argument"), source);
}

enum class UnknownKeyOnRemove { Ignored, Reported };

// Item, Count, Remove and the enumeration of a keyed collection class whose
// C++ members are Item(Variant), Count(), bool Remove(Variant) and NewEnum().
template <class T>
void addCollectionMembers(MemberTable<T>& table, UnknownKeyOnRemove unknownKey)
{
    const auto item = [](T& self, const Variant& vntIndexKey) { return self.Item(vntIndexKey); };
    table.method(QStringLiteral("Item"), item);
    table.get(QStringLiteral("Item"), item);
    const auto count = [](T& self) { return self.Count(); };
    table.method(QStringLiteral("Count"), count);
    table.get(QStringLiteral("Count"), count);
    const QString source = table.source(QStringLiteral("Remove"));
    table.method(QStringLiteral("Remove"), [unknownKey, source](T& self, const Variant& vntIndexKey) {
        if (!self.Remove(vntIndexKey) && unknownKey == UnknownKeyOnRemove::Reported)
            return invalidArgument(source);
        return DispatchResult();
    });
    table.enumerator([](T& self) {
        std::vector<Variant> items;
        for (const auto& entry : self.NewEnum())
            items.emplace_back(DispatchPtr(entry));
        return items;
    });
}

} // namespace ov
