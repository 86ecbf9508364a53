#pragma once

// Registers a statement method of a gateway for late-bound callers in one line:
//
//   addStatementMember(table, u"CloseBill"_s, &OVdb::CloseBill);
//
// Each argument is coerced to the type the method declares, as automation does
// for a typed parameter (a text "12" for a Long, a Double for a Currency); an
// argument left out or one that does not convert fails the call with the
// automation error and the method is not run. The result comes back as the
// caller sees it: nothing for a writer, the recordset object for a reader,
// the number or text of a single-value reader.

#include "common/automation/AutomationDate.h"
#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"
#include "common/automation/MemberTable.h"
#include "common/automation/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ov {

namespace statement_member_detail {

constexpr int ArgumentNotOptional = 449;

template <class T>
std::optional<T> coerce(const Variant& value);

template <>
inline std::optional<std::int32_t> coerce<std::int32_t>(const Variant& value) { return toLong(value); }
template <>
inline std::optional<std::int16_t> coerce<std::int16_t>(const Variant& value) { return toInteger(value); }
template <>
inline std::optional<double> coerce<double>(const Variant& value) { return toDouble(value); }
template <>
inline std::optional<Currency> coerce<Currency>(const Variant& value) { return toCurrency(value); }
template <>
inline std::optional<AutomationDate> coerce<AutomationDate>(const Variant& value) { return toDate(value); }
template <>
inline std::optional<QString> coerce<QString>(const Variant& value) { return toText(value); }
template <>
inline std::optional<Variant> coerce<Variant>(const Variant& value) { return value; }

template <class R>
Variant resultOf(R&& value)
{
    using Plain = std::decay_t<R>;
    if constexpr (std::is_convertible_v<Plain, DispatchPtr> && !std::is_same_v<Plain, DispatchPtr>)
        return Variant(DispatchPtr(std::forward<R>(value)));
    else
        return Variant(std::forward<R>(value));
}

// The first argument that is missing or does not convert, as a failed result.
template <class Tuple, std::size_t... I>
std::optional<DispatchResult> firstBadArgument(const Tuple& converted, const Arguments& args,
                                               const QString& source, std::index_sequence<I...>)
{
    std::optional<DispatchResult> failure;
    [[maybe_unused]] const auto check = [&](std::size_t index, bool converts) {
        if (failure || converts)
            return;
        if (argumentAt(args, index).isMissing())
            failure = DispatchResult::failure(ArgumentNotOptional, QStringLiteral("Argument not optional"), source);
        else
            failure = DispatchResult::failure(DispatchErrors::TypeMismatch, QStringLiteral("Type mismatch"), source);
    };
    (check(I, std::get<I>(converted).has_value()), ...);
    return failure;
}

template <class T, class R, class... A, std::size_t... I>
DispatchResult invoke(T& self, R (T::*method)(A...), Arguments& args, const QString& source,
                      std::index_sequence<I...> sequence)
{
    const std::tuple<std::optional<std::decay_t<A>>...> converted{
        coerce<std::decay_t<A>>(argumentAt(args, I))...};
    if (auto failure = firstBadArgument(converted, args, source, sequence))
        return *failure;
    if constexpr (std::is_void_v<R>) {
        (self.*method)(*std::get<I>(converted)...);
        return DispatchResult();
    } else {
        return DispatchResult(resultOf((self.*method)(*std::get<I>(converted)...)));
    }
}

} // namespace statement_member_detail

template <class T, class R, class... A>
void addStatementMember(MemberTable<T>& table, const QString& name, R (T::*method)(A...))
{
    const QString source = table.typeName() + u'.' + name;
    table.method(name, [method, source](T& self, Arguments& args) {
        return statement_member_detail::invoke(self, method, args, source, std::index_sequence_for<A...>{});
    });
}

} // namespace ov
