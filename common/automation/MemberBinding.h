#pragma once

// Binds a C++ member to a late-bound call. The parameter types of the member
// decide how each argument is read, as automation reads a typed parameter:
//
//   T or const T&  the argument converted to T (a text "12" for a Long, a
//                  Double for a Currency); a Variant parameter takes whatever
//                  was given, Missing included
//   T&             the same, and the value the member leaves in it is written
//                  back into the caller's argument (a variable passed by reference)
//   T*             an optional by-reference argument: null when left out
//
// Trailing parameters may be given defaults (defaults(0.0, QString())); a
// missing argument takes its default. Without one, a missing argument fails the
// call with 449, a number out of the range of a whole-number or Currency
// parameter with 6 (Overflow) and any other that does not convert with 13; in
// each case the member is not called. The result travels as the caller sees it: nothing for void,
// the object for a pointer, the value otherwise; a DispatchResult is passed on
// as it is, so a member can still report its own error. A member that returns
// Expected<void> is a procedure that may fail: nothing when done, else its
// Failure (number, source and text) as the call's error.

#include "common/automation/AutomationDate.h"
#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"
#include "common/automation/Dispatch.h"
#include "common/automation/Expected.h"
#include "common/automation/MemberForm.h"
#include "common/automation/Variant.h"
#include "common/automation/VariantConversion.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ov {

// The values of a member's trailing optional parameters, used when the caller
// leaves those arguments out.
template <class... D>
struct Defaults {
    std::tuple<D...> values;
};

template <class... D>
Defaults<std::decay_t<D>...> defaults(D&&... values)
{
    return Defaults<std::decay_t<D>...>{{std::forward<D>(values)...}};
}

namespace binding_detail {

// How a parameter takes its argument.
enum class Passing { Value, Reference, Pointer };

template <class P>
struct Parameter {
    using Type = std::remove_cvref_t<P>;
    static constexpr Passing passing = Passing::Value;
};
template <class P>
    requires(!std::is_const_v<P>)
struct Parameter<P&> {
    using Type = P;
    static constexpr Passing passing = Passing::Reference;
};
template <class P>
struct Parameter<P*> {
    using Type = std::remove_const_t<P>;
    static constexpr Passing passing = Passing::Pointer;
};

// The object type and parameters of a member function or of a callable whose
// first parameter is the object.
template <class M>
struct MemberSignature;
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...)> {
    using Object = C;
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) const> : MemberSignature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) noexcept> : MemberSignature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...) const noexcept> : MemberSignature<R (C::*)(A...)> {};

template <class Signature>
struct FunctionSignature;
template <class Self, class... A>
struct FunctionSignature<std::tuple<Self, A...>> {
    using Object = std::remove_cvref_t<Self>;
    using Params = std::tuple<A...>;
};

template <class Call>
struct Signature {
    using Lambda = MemberSignature<decltype(&Call::operator())>;
    using Object = typename FunctionSignature<typename Lambda::Params>::Object;
    using Result = typename Lambda::Result;
    using Params = typename FunctionSignature<typename Lambda::Params>::Params;
};
template <class Call>
    requires std::is_member_function_pointer_v<Call>
struct Signature<Call> : MemberSignature<Call> {};
template <class R, class Self, class... A>
struct Signature<R (*)(Self, A...)> {
    using Object = std::remove_cvref_t<Self>;
    using Result = R;
    using Params = std::tuple<A...>;
};

template <class R>
inline constexpr bool isProcedureResult = std::is_void_v<R> || std::is_same_v<std::remove_cvref_t<R>, Expected<void>>;

template <class R>
DispatchResult resultOf(R&& value)
{
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<Plain, DispatchResult>)
        return std::forward<R>(value);
    else if constexpr (std::is_same_v<Plain, Expected<void>>)
        return value ? DispatchResult() : DispatchResult::failure(value.error());
    else if constexpr (std::is_enum_v<Plain>)
        return DispatchResult(Variant(static_cast<std::int32_t>(value)));
    else
        return DispatchResult(VariantConversion<Plain>::to(std::forward<R>(value)));
}

inline DispatchResult missingArgument(const QString& source)
{
    return DispatchResult::failure(DispatchErrors::ArgumentNotOptional, QStringLiteral("Argument not optional"),
                                   source);
}

inline DispatchResult unconvertibleArgument(const QString& source)
{
    return DispatchResult::failure(DispatchErrors::TypeMismatch, QStringLiteral("Type mismatch"), source);
}

// A number that a whole-number or money parameter cannot hold is out of range,
// not of the wrong type: the caller learns which.
template <class V>
DispatchResult refusedArgument(const Variant& value, const QString& source)
{
    constexpr bool bounded = std::is_same_v<V, Currency> || std::is_same_v<V, std::int32_t>
                             || std::is_same_v<V, std::int16_t>;
    if (bounded && toDouble(value))
        return DispatchResult::failure(DispatchErrors::Overflow,
                                       QStringLiteral("Overflow: the value %1 is out of range").arg(textOf(value)),
                                       source);
    return unconvertibleArgument(source);
}

// Reads every argument into its slot; the first that is missing without a
// default, or does not convert, ends the reading with its error.
template <class Params, class DefaultValues>
class ArgumentReader {
public:
    static constexpr std::size_t Count = std::tuple_size_v<Params>;
    static constexpr std::size_t FirstOptional = Count - std::tuple_size_v<DefaultValues>;

    ArgumentReader(const Arguments& args, const DefaultValues& defaults, const QString& source)
        : args_(args), defaults_(defaults), source_(source)
    {
    }

    template <std::size_t I, class Slot>
    bool read(Slot& slot)
    {
        using P = Parameter<std::tuple_element_t<I, Params>>;
        using V = typename P::Type;
        const Variant& value = argumentAt(args_, I);
        if (value.isMissing()) {
            if constexpr (I >= FirstOptional) {
                slot = fallback<V>(std::get<I - FirstOptional>(defaults_));
                return true;
            } else if constexpr (P::passing == Passing::Pointer) {
                return true;
            } else if constexpr (std::is_same_v<V, Variant> && P::passing == Passing::Value) {
                slot = value;
                return true;
            } else {
                failure = missingArgument(source_);
                return false;
            }
        }
        slot = VariantConversion<V>::from(value);
        if (!slot)
            failure = refusedArgument<V>(value, source_);
        return slot.has_value();
    }

    std::optional<DispatchResult> failure;

private:
    template <class V, class D>
    static std::optional<V> fallback(const D& value)
    {
        if constexpr (std::is_same_v<D, std::nullptr_t>)
            return std::nullopt;
        else
            return static_cast<V>(value);
    }

    const Arguments& args_;
    const DefaultValues& defaults_;
    const QString& source_;
};

template <class P, class Slot>
decltype(auto) pass(Slot& slot)
{
    if constexpr (Parameter<P>::passing == Passing::Pointer)
        return slot ? &*slot : static_cast<typename Parameter<P>::Type*>(nullptr);
    else
        return (*slot);
}

// A by-reference argument that the caller gave gets the member's value back.
template <class P, class Slot>
void writeBack(Arguments& args, std::size_t index, const Slot& slot)
{
    if constexpr (Parameter<P>::passing != Passing::Value) {
        if (slot && index < args.size() && !args[index].isMissing())
            args[index] = VariantConversion<typename Parameter<P>::Type>::to(*slot);
    }
}

template <class Object, class Call, class Params, class DefaultValues, std::size_t... I>
DispatchResult invoke(Object& self, const Call& call, Arguments& args, const DefaultValues& defaults,
                      const QString& source, std::index_sequence<I...>)
{
    std::tuple<std::optional<typename Parameter<std::tuple_element_t<I, Params>>::Type>...> converted;
    ArgumentReader<Params, DefaultValues> reader(args, defaults, source);
    if (!(reader.template read<I>(std::get<I>(converted)) && ...))
        return *reader.failure;
    using Result = decltype(std::invoke(call, self, pass<std::tuple_element_t<I, Params>>(std::get<I>(converted))...));
    DispatchResult result;
    if constexpr (std::is_void_v<Result>)
        std::invoke(call, self, pass<std::tuple_element_t<I, Params>>(std::get<I>(converted))...);
    else
        result = resultOf(std::invoke(call, self, pass<std::tuple_element_t<I, Params>>(std::get<I>(converted))...));
    (writeBack<std::tuple_element_t<I, Params>>(args, I, std::get<I>(converted)), ...);
    return result;
}

// A parameter the caller may leave out: one with a default, or an optional
// by-reference one. Only a trailing run of them counts, as a caller cannot
// skip an argument and give the next.
template <class Params, std::size_t Defaulted, std::size_t... I>
constexpr int trailingOptional(std::index_sequence<I...>)
{
    constexpr std::size_t count = sizeof...(I);
    if constexpr (count == 0) {
        return 0;
    } else {
        constexpr bool optional[] = {
            (I >= count - Defaulted || Parameter<std::tuple_element_t<I, Params>>::passing == Passing::Pointer)...};
        int run = 0;
        for (std::size_t i = count; i > 0 && optional[i - 1]; --i)
            ++run;
        return run;
    }
}

template <auto Member, class Params = typename MemberSignature<decltype(Member)>::Params>
struct Sub;
template <auto Member, class... A>
struct Sub<Member, std::tuple<A...>> {
    using Object = typename MemberSignature<decltype(Member)>::Object;
    // The member's result is dropped on purpose: that is what makes it a procedure.
    void operator()(Object& self, A... args) const { (void)std::invoke(Member, self, std::forward<A>(args)...); }
};

} // namespace binding_detail

// A member function whose result stays inside the server: late-bound callers
// get nothing back, as from a procedure.
template <auto Member>
inline constexpr binding_detail::Sub<Member> asSub{};

// The object type a bound callable works on.
template <class Call>
using BoundObject = typename binding_detail::Signature<Call>::Object;

// The form a caller sees of call bound with those defaults. A Variant parameter
// without a default counts as required: the member receives Missing when it is
// left out, but its callers are expected to give it.
template <class Call, class... D>
constexpr MemberForm formOf(const Defaults<D...>&)
{
    using Signature = binding_detail::Signature<Call>;
    using Params = typename Signature::Params;
    constexpr std::size_t count = std::tuple_size_v<Params>;
    return MemberForm{int(count),
                      binding_detail::trailingOptional<Params, sizeof...(D)>(std::make_index_sequence<count>{}),
                      !binding_detail::isProcedureResult<typename Signature::Result>};
}

// A late-bound handler for call: reads the arguments, calls, writes back the
// by-reference ones and returns the result. source names the member in errors.
template <class Call, class... D>
std::function<DispatchResult(BoundObject<Call>&, Arguments&)> bindMember(Call call, const QString& source,
                                                                         Defaults<D...> optional = {})
{
    using Params = typename binding_detail::Signature<Call>::Params;
    static_assert(sizeof...(D) <= std::tuple_size_v<Params>, "more defaults than parameters");
    return [call, source, values = std::move(optional.values)](BoundObject<Call>& self, Arguments& args) {
        return binding_detail::invoke<BoundObject<Call>, Call, Params>(
            self, call, args, values, source, std::make_index_sequence<std::tuple_size_v<Params>>{});
    };
}

} // namespace ov
