/*
 * Carries one value of any automation kind, with the kind given by which alternative of a
 * std::variant is held. Callers build it through the implicit constructors, ask type() or an is
 * function, then read with the matching as function, which converts nothing. Scalars and strings
 * are held directly; objects and arrays sit behind shared pointers, so a copied object Variant
 * names the same object, while a copied array parts from its source when asArray opens it for
 * writing.
 */
#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"
#include "common/automation/VariantArray.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>

namespace ov {

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

// The value that crosses every late-bound call: the automation VARIANT.
class Variant {
public:
    // The order is load-bearing: each enumerator equals the index of its alternative in value_. A
    // std::int16_t is alternative 4, and Integer is 4 here. A new kind goes in at the same place
    // in both lists.
    enum class Type {
        Empty,
        Null,
        Missing, // an optional argument that the caller did not give
        Boolean,
        Integer, // 16-bit
        Long,    // 32-bit
        Single,
        Double,
        Currency,
        Date,
        String,
        Object,
        Array,
    };

    // Empty types that give Null and Missing alternatives of their own, apart from the
    // std::monostate that a default-built Variant holds as Empty.
    struct NullTag {};
    struct MissingTag {};

    Variant() = default;
    static Variant null() { return Variant(NullTag{}); }
    static Variant missing() { return Variant(MissingTag{}); }

    Variant(bool value) : value_(value) {}
    Variant(std::int16_t value) : value_(value) {}
    // An integer type with no constructor here, such as qint64, is ambiguous among the arithmetic
    // ones and does not compile, so the caller chooses the width.
    Variant(std::int32_t value) : value_(value) {}
    Variant(float value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(ov::Currency value) : value_(value) {}
    Variant(AutomationDate value) : value_(value) {}
    Variant(const QString& value) : value_(value) {}
    Variant(const char16_t* value) : value_(QString::fromUtf16(value)) {}
    // Without the two character pointer constructors a literal would turn into a bool, since that
    // built-in conversion ranks above one through QString.
    Variant(const char* value) : value_(QString::fromUtf8(value)) {}
    Variant(DispatchPtr value);
    Variant(VariantArray value);

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isMissing() const { return type() == Type::Missing; }
    bool isNumeric() const;
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }

    // Direct access to the held kind; the caller checks type() first.
    bool asBool() const { return std::get<bool>(value_); }
    std::int16_t asInteger() const { return std::get<std::int16_t>(value_); }
    // Asking for a kind that is not held throws std::bad_variant_access, even for a near one:
    // asLong on an Integer throws.
    std::int32_t asLong() const { return std::get<std::int32_t>(value_); }
    float asSingle() const { return std::get<float>(value_); }
    double asDouble() const { return std::get<double>(value_); }
    ov::Currency asCurrency() const { return std::get<ov::Currency>(value_); }
    AutomationDate asDate() const { return std::get<AutomationDate>(value_); }
    const QString& asString() const { return std::get<QString>(value_); }
    const DispatchPtr& asObject() const { return std::get<DispatchPtr>(value_); }
    const VariantArray& asArray() const { return *std::get<std::shared_ptr<VariantArray>>(value_); }
    // Overload choice follows the Variant's constness, not the use: a mere read on a non-const
    // Variant comes here too and may copy a shared array.
    VariantArray& asArray();

    // Exact equality of kind and value (arrays element by element, objects by identity).
    bool operator==(const Variant& other) const;

    static QString typeName(Type type);

private:
    explicit Variant(NullTag) : value_(NullTag{}) {}
    explicit Variant(MissingTag) : value_(MissingTag{}) {}

    // The alternatives follow the order of Type.
    std::variant<std::monostate, NullTag, MissingTag, bool, std::int16_t, std::int32_t, float, double,
                 ov::Currency, AutomationDate, QString, DispatchPtr, std::shared_ptr<VariantArray>>
        value_;
};

} // namespace ov
