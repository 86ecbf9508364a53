#pragma once

#include "common/automation/Conversions.h"
#include "common/automation/MemberTable.h"

#include <memory>
#include <optional>

namespace ov {

// Conversions between a member's C++ type and the Variant that crosses a call.
template <class V>
struct VariantCodec;

template <>
struct VariantCodec<QString> {
    static Variant to(const QString& v) { return Variant(v); }
    static std::optional<QString> from(const Variant& v) { return toText(v); }
};
template <>
struct VariantCodec<std::int32_t> {
    static Variant to(std::int32_t v) { return Variant(v); }
    static std::optional<std::int32_t> from(const Variant& v) { return toLong(v); }
};
template <>
struct VariantCodec<std::int16_t> {
    static Variant to(std::int16_t v) { return Variant(v); }
    static std::optional<std::int16_t> from(const Variant& v) { return toInteger(v); }
};
template <>
struct VariantCodec<double> {
    static Variant to(double v) { return Variant(v); }
    static std::optional<double> from(const Variant& v) { return toDouble(v); }
};
template <>
struct VariantCodec<bool> {
    static Variant to(bool v) { return Variant(v); }
    static std::optional<bool> from(const Variant& v) { return toBoolean(v); }
};
template <>
struct VariantCodec<Currency> {
    static Variant to(Currency v) { return Variant(v); }
    static std::optional<Currency> from(const Variant& v) { return toCurrency(v); }
};
template <>
struct VariantCodec<AutomationDate> {
    static Variant to(AutomationDate v) { return Variant(v); }
    static std::optional<AutomationDate> from(const Variant& v) { return toDate(v); }
};

inline DispatchResult typeMismatch(const QString& member = {})
{
    return DispatchResult::failure(DispatchErrors::TypeMismatch, QStringLiteral("Type mismatch"), member);
}

// The argument at a position converted to V; nullopt when it is missing or
// cannot be converted.
template <class V>
std::optional<V> argumentAs(const Arguments& args, std::size_t index)
{
    const Variant& value = argumentAt(args, index);
    if (value.isMissing())
        return std::nullopt;
    return VariantCodec<V>::from(value);
}

// An optional argument: its value, or fallback when the caller left it out.
template <class V>
std::optional<V> optionalArgumentAs(const Arguments& args, std::size_t index, V fallback)
{
    if (argumentAt(args, index).isMissing())
        return fallback;
    return VariantCodec<V>::from(argumentAt(args, index));
}

// A public variable: read with get, written with let.
template <class T, class V>
void publicVariable(MemberTable<T>& table, const QString& name, V T::*field)
{
    table.get(name, [field](T& self, Arguments&) { return DispatchResult(VariantCodec<V>::to(self.*field)); });
    table.let(name, [field, name](T& self, Arguments& args) {
        if (args.empty())
            return typeMismatch(name);
        const std::optional<V> value = VariantCodec<V>::from(args.back());
        if (!value)
            return typeMismatch(name);
        self.*field = *value;
        return DispatchResult();
    });
}

// Replaces target with the object of the last argument (Nothing clears it).
template <class Object>
DispatchResult assignObject(const Arguments& args, std::shared_ptr<Object>& target, const QString& name)
{
    if (args.empty())
        return typeMismatch(name);
    const Variant& value = args.back();
    if (value.isObject() && !value.asObject()) {
        target = nullptr;
        return DispatchResult();
    }
    auto object = value.isObject() ? std::dynamic_pointer_cast<Object>(value.asObject()) : nullptr;
    if (!object)
        return typeMismatch(name);
    target = std::move(object);
    return DispatchResult();
}

// A public variable that holds an object reference: read with get, replaced with set.
template <class T, class Object>
void objectVariable(MemberTable<T>& table, const QString& name, std::shared_ptr<Object> T::*field)
{
    table.get(name, [field](T& self, Arguments&) { return DispatchResult(Variant(DispatchPtr(self.*field))); });
    table.set(name, [field, name](T& self, Arguments& args) { return assignObject(args, self.*field, name); });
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

// An object or Nothing as a call's result.
template <class Object>
DispatchResult objectResult(const std::shared_ptr<Object>& object)
{
    return DispatchResult(Variant(DispatchPtr(object)));
}

} // namespace ov
