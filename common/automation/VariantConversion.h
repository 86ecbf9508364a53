/*
 * Maps C++ types to Variants and back at compile time. The primary template is declared but not
 * defined, so a type without a specialisation fails to build instead of converting wrongly. In
 * each specialisation, to wraps a value and from returns an optional whose empty state means that
 * the Variant does not convert. Text, numbers, booleans and dates leave the rules of coercion to
 * the shared conversion functions, while arrays and objects go by what the Variant already holds.
 */
#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"
#include "common/automation/Dispatch.h"
#include "common/automation/Variant.h"
#include "common/automation/VariantArray.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ov {

// Conversions between a C++ type and the Variant that carries it: the
// arguments and results of late-bound members, and the values of stored rows.
template <class V>
struct VariantConversion;

template <>
struct VariantConversion<QString> {
    static Variant to(const QString& v) { return Variant(v); }
    static std::optional<QString> from(const Variant& v) { return toText(v); }
};
template <>
struct VariantConversion<std::int32_t> {
    static Variant to(std::int32_t v) { return Variant(v); }
    static std::optional<std::int32_t> from(const Variant& v) { return toLong(v); }
};
template <>
struct VariantConversion<std::int16_t> {
    static Variant to(std::int16_t v) { return Variant(v); }
    static std::optional<std::int16_t> from(const Variant& v) { return toInteger(v); }
};
template <>
struct VariantConversion<double> {
    static Variant to(double v) { return Variant(v); }
    static std::optional<double> from(const Variant& v) { return toDouble(v); }
};
template <>
struct VariantConversion<bool> {
    static Variant to(bool v) { return Variant(v); }
    static std::optional<bool> from(const Variant& v) { return toBoolean(v); }
};
template <>
struct VariantConversion<Currency> {
    static Variant to(Currency v) { return Variant(v); }
    static std::optional<Currency> from(const Variant& v) { return toCurrency(v); }
};
template <>
struct VariantConversion<AutomationDate> {
    static Variant to(AutomationDate v) { return Variant(v); }
    static std::optional<AutomationDate> from(const Variant& v) { return toDate(v); }
};
template <>
struct VariantConversion<Variant> {
    static Variant to(const Variant& v) { return v; }
    // This conversion cannot fail and coerces nothing, so a receiver of a plain Variant sees
    // exactly what was passed.
    static std::optional<Variant> from(const Variant& v) { return v; }
};
template <>
struct VariantConversion<VariantArray> {
    static Variant to(VariantArray v) { return Variant(std::move(v)); }
    static std::optional<VariantArray> from(const Variant& v)
    {
        // A single value is not wrapped into a one-element array; it fails to convert.
        return v.isArray() ? std::optional<VariantArray>(v.asArray()) : std::nullopt;
    }
};
// An object of the given class, or Nothing; any other value does not convert.
template <class Object>
struct VariantConversion<std::shared_ptr<Object>> {
    static Variant to(const std::shared_ptr<Object>& v)
    {
        // The choice is made at compile time: a class that converts to DispatchPtr needs no cast,
        // any other is cast at run time. If that cast fails, the Variant is built from a null
        // pointer.
        if constexpr (std::is_convertible_v<std::shared_ptr<Object>, DispatchPtr>)
            return Variant(DispatchPtr(v));
        else
            return Variant(std::dynamic_pointer_cast<Dispatch>(v));
    }
    static std::optional<std::shared_ptr<Object>> from(const Variant& v)
    {
        if (!v.isObject())
            return std::nullopt;
        // Nothing is a successful conversion, an optional that holds a null pointer, so callers
        // test the optional before the pointer. It has to be handled before the cast below, where
        // null means an object of another class.
        if (!v.asObject())
            return std::shared_ptr<Object>();
        if (auto object = std::dynamic_pointer_cast<Object>(v.asObject()))
            return object;
        return std::nullopt;
    }
};

} // namespace ov
