#pragma once

// Registers a statement method of OVdb as a late-bound member in one line:
//
//   addStatement(table, u"Employee"_s, &OVdb::Employee);
//
// Each argument is converted to the type the method takes (text by its text
// form, Long by the automation coercion, Variant as it comes); an argument that
// cannot become a Long is a type mismatch reported to the caller, as the
// automation boundary would. The result comes back in a Variant: a recordset
// as an object, nothing for a writer.

#include "common/automation/Conversions.h"
#include "common/automation/MemberTable.h"
#include "server/datastore/OVdb.h"

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ov::statement_members {

template <class T>
struct ArgumentOf;

template <>
struct ArgumentOf<const QString&> {
    static std::optional<QString> from(const Variant& v) { return textOf(v); }
};

template <>
struct ArgumentOf<std::int32_t> {
    static std::optional<std::int32_t> from(const Variant& v)
    {
        // An argument left out or Empty reads as 0, as a Long variable would.
        if (v.isMissing() || v.isEmpty())
            return 0;
        return toLong(v);
    }
};

template <>
struct ArgumentOf<const Variant&> {
    static std::optional<Variant> from(const Variant& v) { return v; }
};

inline DispatchResult resultOf(RecordsetPtr rs) { return DispatchResult(Variant(DispatchPtr(std::move(rs)))); }
inline DispatchResult resultOf(Variant value) { return DispatchResult(std::move(value)); }
inline DispatchResult resultOf(const QString& value) { return DispatchResult(Variant(value)); }
inline DispatchResult resultOf(std::int32_t value) { return DispatchResult(Variant(value)); }

template <class R, class... A, std::size_t... I>
DispatchResult invokeStatement(OVdb& db, R (OVdb::*method)(A...), const Arguments& args, std::index_sequence<I...>)
{
    std::tuple<std::optional<std::remove_cvref_t<A>>...> converted{ArgumentOf<A>::from(argumentAt(args, I))...};
    const bool allConverted = (std::get<I>(converted).has_value() && ...);
    if (!allConverted)
        return DispatchResult::failure(DispatchErrors::TypeMismatch, QStringLiteral("Type mismatch"),
                                       QStringLiteral("OVdb"));
    if constexpr (std::is_void_v<R>) {
        (db.*method)(*std::get<I>(converted)...);
        return DispatchResult();
    } else {
        return resultOf((db.*method)(*std::get<I>(converted)...));
    }
}

template <class R, class... A>
void addStatement(MemberTable<OVdb>& table, const QString& name, R (OVdb::*method)(A...))
{
    table.method(name, [method](OVdb& db, Arguments& args) {
        return invokeStatement(db, method, args, std::index_sequence_for<A...>{});
    });
}

} // namespace ov::statement_members
