/*
 * Builds, compares and names values whose kind is known only at run time. An array is held through
 * a shared pointer, so copying a Variant shares its elements until the writing asArray separates
 * them. Comparison and naming both branch on type(), so a new kind needs a case in each.
 */
#include "common/automation/Variant.h"

#include "common/automation/Dispatch.h"

namespace ov {

Variant::Variant(DispatchPtr value) : value_(std::move(value)) {}

Variant::Variant(VariantArray value) : value_(std::make_shared<VariantArray>(std::move(value))) {}

VariantArray& Variant::asArray()
{
    // Arrays are values: a copy that is about to change gets its own elements.
    auto& shared = std::get<std::shared_ptr<VariantArray>>(value_);
    // After b = a, both hold one array and the count is 2: writing through b copies it here and a
    // keeps its elements. With a count of 1 the write happens in place. A reference kept from
    // before a later copy of the Variant would write into both.
    if (shared.use_count() > 1)
        shared = std::make_shared<VariantArray>(*shared);
    return *shared;
}

// A Boolean counts as a number here; a Date does not, nor does a String of digits.
bool Variant::isNumeric() const
{
    switch (type()) {
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
    case Type::Single:
    case Type::Double:
    case Type::Currency:
        return true;
    default:
        return false;
    }
}

bool Variant::operator==(const Variant& other) const
{
    // Nothing is converted first: Integer 1 and Long 1 are unequal.
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Empty:
    case Type::Null:
    case Type::Missing:
        return true;
    case Type::Boolean: return asBool() == other.asBool();
    case Type::Integer: return asInteger() == other.asInteger();
    case Type::Long: return asLong() == other.asLong();
    case Type::Single: return asSingle() == other.asSingle();
    case Type::Double: return asDouble() == other.asDouble();
    case Type::Currency: return asCurrency() == other.asCurrency();
    case Type::Date: return asDate() == other.asDate();
    case Type::String: return asString() == other.asString();
    case Type::Object: return asObject() == other.asObject();
    // Both sides are const here, which picks the reading asArray, so comparing copies no elements.
    case Type::Array: return asArray() == other.asArray();
    }
    return false;
}

QString Variant::typeName(Type type)
{
    switch (type) {
    case Type::Empty: return QStringLiteral("Empty");
    case Type::Null: return QStringLiteral("Null");
    case Type::Missing: return QStringLiteral("Missing");
    case Type::Boolean: return QStringLiteral("Boolean");
    case Type::Integer: return QStringLiteral("Integer");
    case Type::Long: return QStringLiteral("Long");
    case Type::Single: return QStringLiteral("Single");
    case Type::Double: return QStringLiteral("Double");
    case Type::Currency: return QStringLiteral("Currency");
    case Type::Date: return QStringLiteral("Date");
    case Type::String: return QStringLiteral("String");
    case Type::Object: return QStringLiteral("Object");
    case Type::Array: return QStringLiteral("Array");
    }
    return QString();
}

} // namespace ov
