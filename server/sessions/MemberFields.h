#pragma once

#include "common/automation/Conversions.h"
#include "common/automation/MemberTable.h"

#include <cstdint>

namespace ov::members {

// Conversions of a call's argument into the kinds that public variables hold.
inline std::optional<QString> convert(const Variant& v, QString*) { return toText(v); }
inline std::optional<std::int16_t> convert(const Variant& v, std::int16_t*) { return toInteger(v); }
inline std::optional<std::int32_t> convert(const Variant& v, std::int32_t*) { return toLong(v); }
inline std::optional<double> convert(const Variant& v, double*) { return toDouble(v); }
inline std::optional<bool> convert(const Variant& v, bool*) { return toBoolean(v); }

inline DispatchResult typeMismatch()
{
    return DispatchResult::failure(DispatchErrors::TypeMismatch, QStringLiteral("Type mismatch"));
}

// A public variable: readable and writable by name.
template <class T, class V>
void variable(MemberTable<T>& table, const QString& name, V T::*field)
{
    table.get(name, [field](T& self, Arguments&) { return DispatchResult(Variant(self.*field)); });
    table.let(name, [field](T& self, Arguments& args) {
        const auto value = convert(args.empty() ? Variant() : args.back(), static_cast<V*>(nullptr));
        if (!value)
            return typeMismatch();
        self.*field = *value;
        return DispatchResult();
    });
}

// A member that takes no arguments and returns nothing.
template <class T>
void action(MemberTable<T>& table, const QString& name, void (T::*method)())
{
    table.method(name, [method](T& self, Arguments&) {
        (self.*method)();
        return DispatchResult();
    });
}

inline DispatchResult objectOrNothing(const DispatchPtr& object)
{
    return object ? DispatchResult(Variant(object)) : DispatchResult(Variant(DispatchPtr()));
}

} // namespace ov::members
