#include "server/datastore/StoredValue.h"

#include "common/automation/Conversions.h"

#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace ov::StoredValues {

namespace {

constexpr const char* Source = "Orvane.Field";
constexpr std::int64_t FlagTrue = -1;
constexpr std::int64_t FlagFalse = 0;

std::optional<StoredValue> mismatch(Failure& error, const QString& what)
{
    error = {StoreErrors::TypeMismatch, QString::fromLatin1(Source), QStringLiteral("Type mismatch: ") + what};
    return std::nullopt;
}

// A number that a whole-number or money column cannot hold is out of range,
// as a member's argument would be; anything else is of the wrong kind.
std::optional<StoredValue> refused(Failure& error, const Variant& value, const QString& what)
{
    if (toDouble(value)) {
        error = {StoreErrors::Overflow, QString::fromLatin1(Source),
                 QStringLiteral("Overflow: the value %1 is out of range").arg(textOf(value))};
        return std::nullopt;
    }
    return mismatch(error, textOf(value) + what);
}

// How a value beyond range is named in its failure.
QString shownBeyondRange(const Variant& value)
{
    const auto number = value.type() == Variant::Type::Double   ? std::optional<double>(value.asDouble())
                        : value.type() == Variant::Type::Single ? std::optional<double>(value.asSingle())
                                                                : std::nullopt;
    if (number && std::isnan(*number))
        return QStringLiteral("NaN");
    if (number)
        return *number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::number(value.asDate().serial(), 'g', 17) + QStringLiteral(" (as a date)");
}

std::optional<StoredValue> overflow(Failure& error, const QString& shown)
{
    error = {StoreErrors::Overflow, QString::fromLatin1(Source),
             QStringLiteral("Overflow: the value %1 is out of range").arg(shown)};
    return std::nullopt;
}

template <class T>
std::optional<Variant> checkedInteger(std::int64_t raw, Failure& error)
{
    if (raw < std::numeric_limits<T>::min() || raw > std::numeric_limits<T>::max()) {
        error = {StoreErrors::Overflow, QString::fromLatin1(Source),
                 QStringLiteral("Overflow: %1 does not fit the column").arg(raw)};
        return std::nullopt;
    }
    return Variant(static_cast<T>(raw));
}

} // namespace

StoredValue read(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // A stored text comes back as it went in, a leading byte-order mark included.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder(QByteArrayView(text, sqlite3_column_bytes(statement, column))));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default: return std::monostate{};
    }
}

int bind(sqlite3_stmt* statement, int index, const StoredValue& value)
{
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return sqlite3_bind_null(statement, index);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return sqlite3_bind_int64(statement, index, v);
            else if constexpr (std::is_same_v<T, double>)
                return sqlite3_bind_double(statement, index, v);
            else if constexpr (std::is_same_v<T, QString>) {
                const QByteArray utf8 = v.toUtf8();
                return sqlite3_bind_text(statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
            } else
                return sqlite3_bind_blob(statement, index, v.constData(), v.size(), SQLITE_TRANSIENT);
        },
        value);
}

StoredValue wholeNumber(const StoredValue& value)
{
    const auto* real = std::get_if<double>(&value);
    // 2^63 is the first double past the 64-bit range.
    constexpr double Limit = 9223372036854775808.0;
    if (!real || !std::isfinite(*real) || *real >= Limit || *real < -Limit)
        return value;
    return static_cast<std::int64_t>(std::nearbyint(*real));
}

QString formatDate(AutomationDate date)
{
    return date.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + date.time().toString(QStringLiteral("HH:mm:ss"));
}

namespace {

// The number the ASCII digits of text[from, from + count) spell; -1 if any is none.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

// "yyyy-mm-dd", then optionally " hh:mm" or "Thh:mm", then optionally ":ss",
// with white space around. Read by hand: a report reads a date per row.
std::optional<AutomationDate> parseDate(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    const qsizetype n = t.size();
    if (n != 10 && n != 16 && n != 19)
        return std::nullopt;
    if (t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    if (n > 10 && ((t[10] != u' ' && t[10] != u'T') || t[13] != u':'))
        return std::nullopt;
    if (n > 16 && t[16] != u':')
        return std::nullopt;
    const int parts[] = {digitsAt(t, 0, 4),  digitsAt(t, 5, 2),  digitsAt(t, 8, 2),
                         n > 10 ? digitsAt(t, 11, 2) : 0, n > 10 ? digitsAt(t, 14, 2) : 0,
                         n > 16 ? digitsAt(t, 17, 2) : 0};
    if (std::any_of(std::begin(parts), std::end(parts), [](int part) { return part < 0; }))
        return std::nullopt;
    return AutomationDate::fromCivil(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

bool dateInRange(AutomationDate date)
{
    // 100-01-01 00:00:00 and the day after 9999-12-31; before the epoch the
    // whole part counts the days back.
    constexpr double First = -657434.0;
    constexpr double PastLast = 2958466.0;
    const double serial = date.serial();
    return std::isfinite(serial) && serial > First - 1.0 && serial < PastLast;
}

bool beyondRange(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Double: return !std::isfinite(value.asDouble());
    case Variant::Type::Single: return !std::isfinite(value.asSingle());
    case Variant::Type::Date: return !dateInRange(value.asDate());
    default: return false;
    }
}

std::optional<StoredValue> fromVariant(ColumnKind kind, const Variant& value, Failure& error)
{
    if (value.isNull() || value.isEmpty())
        return StoredValue{};
    if (beyondRange(value))
        return overflow(error, shownBeyondRange(value));
    const QString shown = textOf(value);
    switch (kind) {
    case ColumnKind::Text: {
        const auto text = toText(value);
        return text ? std::optional<StoredValue>(*text) : mismatch(error, QStringLiteral("not a text"));
    }
    case ColumnKind::Long: {
        const auto n = toLong(value);
        return n ? std::optional<StoredValue>(std::int64_t{*n}) : refused(error, value, QStringLiteral(" is not a Long"));
    }
    case ColumnKind::Integer: {
        const auto n = toInteger(value);
        return n ? std::optional<StoredValue>(std::int64_t{*n}) : refused(error, value, QStringLiteral(" is not an Integer"));
    }
    case ColumnKind::Double: {
        const auto n = toDouble(value);
        return n ? std::optional<StoredValue>(*n) : mismatch(error, shown + QStringLiteral(" is not a number"));
    }
    case ColumnKind::Currency: {
        const auto c = toCurrency(value);
        return c ? std::optional<StoredValue>(c->raw()) : refused(error, value, QStringLiteral(" is not an amount"));
    }
    case ColumnKind::Date: {
        const auto d = toDate(value);
        if (d && !dateInRange(*d))
            return overflow(error, shown);
        return d ? std::optional<StoredValue>(formatDate(*d)) : mismatch(error, shown + QStringLiteral(" is not a date"));
    }
    case ColumnKind::Flag: {
        const auto b = toBoolean(value);
        return b ? std::optional<StoredValue>(*b ? FlagTrue : FlagFalse) : mismatch(error, shown + QStringLiteral(" is not a flag"));
    }
    }
    return mismatch(error, shown);
}

std::optional<StoredValue> fromVariant(const Variant& value, Failure& error)
{
    if (beyondRange(value))
        return overflow(error, shownBeyondRange(value));
    auto stored = fromVariant(value);
    if (!stored)
        mismatch(error, textOf(value) + QStringLiteral(" cannot be stored"));
    return stored;
}

std::optional<StoredValue> fromVariant(const Variant& value)
{
    if (beyondRange(value))
        return std::nullopt;
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
    case Variant::Type::Missing: return StoredValue{};
    case Variant::Type::Boolean: return value.asBool() ? FlagTrue : FlagFalse;
    case Variant::Type::Integer: return std::int64_t{value.asInteger()};
    case Variant::Type::Long: return std::int64_t{value.asLong()};
    case Variant::Type::Single: return double{value.asSingle()};
    case Variant::Type::Double: return value.asDouble();
    case Variant::Type::Currency: return value.asCurrency().raw();
    case Variant::Type::Date: return formatDate(value.asDate());
    case Variant::Type::String: return value.asString();
    default: return std::nullopt;
    }
}

std::optional<Variant> toVariant(ColumnKind kind, const StoredValue& value, Failure& error)
{
    if (std::holds_alternative<std::monostate>(value))
        return Variant::null();
    const auto* whole = std::get_if<std::int64_t>(&value);
    const auto* real = std::get_if<double>(&value);
    const auto* text = std::get_if<QString>(&value);
    switch (kind) {
    case ColumnKind::Text:
        return text ? Variant(*text) : Variant(textOf(toVariant(value)));
    case ColumnKind::Long:
        if (whole)
            return checkedInteger<std::int32_t>(*whole, error);
        break;
    case ColumnKind::Integer:
        if (whole)
            return checkedInteger<std::int16_t>(*whole, error);
        break;
    case ColumnKind::Double:
        if (real)
            return Variant(*real);
        if (whole)
            return Variant(static_cast<double>(*whole));
        break;
    case ColumnKind::Currency:
        if (whole)
            return Variant(Currency::fromRaw(*whole));
        break;
    case ColumnKind::Date:
        if (text)
            if (auto d = parseDate(*text))
                return Variant(*d);
        break;
    case ColumnKind::Flag:
        if (whole)
            return Variant(*whole != 0);
        break;
    }
    error = {StoreErrors::TypeMismatch, QString::fromLatin1(Source),
             QStringLiteral("Type mismatch: the stored value \"%1\" does not fit the column").arg(textOf(toVariant(value)))};
    return std::nullopt;
}

Variant toVariant(const StoredValue& value)
{
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        if (*whole >= std::numeric_limits<std::int32_t>::min() && *whole <= std::numeric_limits<std::int32_t>::max())
            return Variant(static_cast<std::int32_t>(*whole));
        return Variant(static_cast<double>(*whole));
    }
    if (const auto* real = std::get_if<double>(&value))
        return Variant(*real);
    if (const auto* text = std::get_if<QString>(&value))
        return Variant(*text);
    if (const auto* blob = std::get_if<QByteArray>(&value))
        return Variant(QString::fromUtf8(*blob));
    return Variant::null();
}

} // namespace ov::StoredValues
