#pragma once

#include "common/automation/MemberTable.h"

#include <memory>
#include <utility>

namespace ov {

// A public variable: read with get, written with let.
template <class T, class V>
void publicVariable(MemberTable<T>& table, const QString& name, V T::*field)
{
    table.get(name, [field](T& self) { return self.*field; });
    table.let(name, [field](T& self, V value) { self.*field = std::move(value); });
}

// A public variable that holds an object reference: read with get, replaced
// with set by an object of its class or Nothing (any other value fails with 13).
template <class T, class Object>
void objectVariable(MemberTable<T>& table, const QString& name, std::shared_ptr<Object> T::*field)
{
    table.get(name, [field](T& self) { return self.*field; });
    table.set(name, [field](T& self, const std::shared_ptr<Object>& value) { self.*field = value; });
}

// The same for a reference that does not keep its object alive.
template <class T, class Object>
void objectVariable(MemberTable<T>& table, const QString& name, std::weak_ptr<Object> T::*field)
{
    table.get(name, [field](T& self) { return (self.*field).lock(); });
    table.set(name, [field](T& self, const std::shared_ptr<Object>& value) { self.*field = value; });
}

} // namespace ov
