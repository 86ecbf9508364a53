#pragma once

#include "common/automation/PropertyBinding.h"

#include <functional>

namespace ov {

// A member that takes one text argument and answers with a value.
template <class T>
typename MemberTable<T>::Handler textFunction(const QString& name, std::function<Variant(T&, const QString&)> body)
{
    return [name, body = std::move(body)](T& self, Arguments& args) {
        const auto text = argumentAs<QString>(args, 0);
        if (!text)
            return typeMismatch(name);
        return DispatchResult(body(self, *text));
    };
}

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
    const auto item = [](T& self, Arguments& args) { return objectResult(self.Item(argumentAt(args, 0))); };
    table.method(QStringLiteral("Item"), item);
    table.get(QStringLiteral("Item"), item);
    const auto count = [](T& self, Arguments&) { return DispatchResult(Variant(self.Count())); };
    table.method(QStringLiteral("Count"), count);
    table.get(QStringLiteral("Count"), count);
    const QString source = table.typeName() + QStringLiteral(".Remove");
    table.method(QStringLiteral("Remove"), [unknownKey, source](T& self, Arguments& args) {
        if (!self.Remove(argumentAt(args, 0)) && unknownKey == UnknownKeyOnRemove::Reported)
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
