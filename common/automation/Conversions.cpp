#include "common/automation/Conversions.h"

#include "common/automation/CivilDateText.h"
#include "common/automation/FormatSettings.h"

#include <QHash>
#include <QLocale>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace ov {

namespace {

// Results of date texts kept per thread while the date and time forms stay
// as they are; forgotten when the forms change or too many are kept.
template <class Key, class Value>
class DateFormMemo {
public:
    template <class Compute>
    Value get(const Key& key, Compute compute)
    {
        const FormatSettings& format = FormatSettings::current();
        if (format.shortDate != shortDate_ || format.longTime != longTime_) {
            values_.clear();
            shortDate_ = format.shortDate;
            longTime_ = format.longTime;
        }
        const auto found = values_.constFind(key);
        if (found != values_.cend())
            return *found;
        if (values_.size() >= Capacity)
            values_.clear();
        return *values_.insert(key, compute(format));
    }

private:
    static constexpr qsizetype Capacity = 4096;
    QHash<Key, Value> values_;
    QString shortDate_;
    QString longTime_;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Reads digits into text, passing over blanks as Val does ("1 2" is 12).
int readDigits(const QString& text, int pos, QString& out)
{
    while (pos < text.size() && (text[pos].isDigit() || isBlank(text[pos]))) {
        if (text[pos].isDigit())
            out += text[pos];
        ++pos;
    }
    return pos;
}

std::optional<std::int64_t> roundedWhole(const Variant& value, std::int64_t low, std::int64_t high)
{
    if (value.type() == Variant::Type::Currency) {
        // Exact integer rounding keeps large amounts free of double error.
        const std::int64_t raw = value.asCurrency().raw();
        std::int64_t whole = raw / Currency::Scale;
        const std::int64_t rest = raw % Currency::Scale;
        const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
        if (twice > Currency::Scale || (twice == Currency::Scale && whole % 2 != 0))
            whole += rest < 0 ? -1 : 1;
        if (whole < low || whole > high)
            return std::nullopt;
        return whole;
    }
    const auto number = toDouble(value);
    if (!number)
        return std::nullopt;
    const double rounded = roundHalfEven(*number);
    if (!std::isfinite(rounded) || rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<double> parseNumberText(const QString& text)
{
    // "inf" and "nan" read as numbers in the C locale, but no page or
    // database text means a number by them.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return value;
    const auto boolean = text.trimmed().toLower();
    if (boolean == u"true")
        return -1.0;
    if (boolean == u"false")
        return 0.0;
    return std::nullopt;
}

// A date-time form is a date form and a time form joined by one separator.
struct DateTimeForm {
    QString date;
    QChar separator;
    QString time;
};

// The date and the time are read apart, as civil values: a stored text is a
// wall-clock time, and QDateTime's parser checks every step against the local
// time zone (a time-zone file lookup each time).
std::optional<AutomationDate> parseDateTimeText(const QString& text, const DateTimeForm& form)
{
    for (qsizetype at = text.indexOf(form.separator); at > 0; at = text.indexOf(form.separator, at + 1)) {
        const QDate date = civilDateFromText(text.left(at), form.date);
        if (!date.isValid())
            continue;
        const QTime time = civilTimeFromText(text.mid(at + 1), form.time);
        if (time.isValid())
            return AutomationDate::fromDateTime(QDateTime(date, time, Qt::UTC));
    }
    return std::nullopt;
}

std::optional<AutomationDate> parseDateText(const QString& text, const FormatSettings& format)
{
    const QString s = text.trimmed();
    const QString isoDate = QStringLiteral("yyyy-MM-dd");
    const DateTimeForm dateTimeForms[] = {
        {isoDate, u' ', QStringLiteral("HH:mm:ss")},
        {isoDate, u'T', QStringLiteral("HH:mm:ss")},
        {format.shortDate, u' ', format.longTime},
        {format.shortDate, u' ', QStringLiteral("H:mm:ss")},
        {format.shortDate, u' ', QStringLiteral("H:mm")},
    };
    for (const DateTimeForm& form : dateTimeForms) {
        if (const auto moment = parseDateTimeText(s, form))
            return moment;
    }
    for (const QString& form : {isoDate, format.shortDate}) {
        const QDate d = civilDateFromText(s, form);
        if (d.isValid())
            return AutomationDate::fromDate(d);
    }
    for (const QString& form : {format.longTime, QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime t = civilTimeFromText(s, form);
        if (t.isValid())
            return AutomationDate::fromTime(t);
    }
    return std::nullopt;
}

std::optional<AutomationDate> parseDateText(const QString& text)
{
    // The last logon of a session is read from its text on every charged minute.
    thread_local DateFormMemo<QString, std::optional<AutomationDate>> dates;
    return dates.get(text, [&text](const FormatSettings& format) { return parseDateText(text, format); });
}

// "-1,234.56" from a count of cents, written right to left into one buffer:
// the status of every billing workstation formats several amounts a minute.
QString centsText(std::uint64_t cents, bool negative, QChar groupSeparator, QChar decimalSeparator)
{
    char16_t buffer[40];
    char16_t* start = std::end(buffer);
    *--start = static_cast<char16_t>(u'0' + cents % 10);
    *--start = static_cast<char16_t>(u'0' + cents / 10 % 10);
    *--start = decimalSeparator.unicode();
    std::uint64_t whole = cents / 100;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--start = groupSeparator.unicode();
        *--start = static_cast<char16_t>(u'0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole != 0);
    if (negative)
        *--start = u'-';
    return QString(reinterpret_cast<const QChar*>(start), std::end(buffer) - start);
}

} // namespace

double leadingNumber(const QString& text)
{
    int pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    QString number;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
        number += text[pos++];
    pos = readDigits(text, pos, number);
    if (pos < text.size() && text[pos] == u'.') {
        number += u'.';
        pos = readDigits(text, pos + 1, number);
    }
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E' || text[pos] == u'd' || text[pos] == u'D')) {
        QString exponent = QStringLiteral("e");
        int p = pos + 1;
        if (p < text.size() && (text[p] == u'-' || text[p] == u'+'))
            exponent += text[p++];
        QString expDigits;
        readDigits(text, p, expDigits);
        if (!expDigits.isEmpty())
            number += exponent + expDigits;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<double> toDouble(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty: return 0.0;
    case Variant::Type::Boolean: return value.asBool() ? -1.0 : 0.0;
    case Variant::Type::Integer: return value.asInteger();
    case Variant::Type::Long: return value.asLong();
    case Variant::Type::Single: return value.asSingle();
    case Variant::Type::Double: return value.asDouble();
    case Variant::Type::Currency: return value.asCurrency().toDouble();
    case Variant::Type::Date: return value.asDate().serial();
    case Variant::Type::String: return parseNumberText(value.asString());
    default: return std::nullopt;
    }
}

std::optional<std::int16_t> toInteger(const Variant& value)
{
    const auto whole = roundedWhole(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    if (!whole)
        return std::nullopt;
    return static_cast<std::int16_t>(*whole);
}

std::optional<std::int32_t> toLong(const Variant& value)
{
    const auto whole = roundedWhole(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!whole)
        return std::nullopt;
    return static_cast<std::int32_t>(*whole);
}

std::optional<Currency> toCurrency(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Currency: return value.asCurrency();
    case Variant::Type::Integer: return Currency::fromWhole(value.asInteger());
    case Variant::Type::Long: return Currency::fromWhole(value.asLong());
    case Variant::Type::Boolean: return Currency::fromWhole(value.asBool() ? -1 : 0);
    case Variant::Type::String: {
        if (auto exact = Currency::fromText(value.asString()))
            return exact;
        const auto number = parseNumberText(value.asString());
        return number ? Currency::fromDouble(*number) : std::nullopt;
    }
    default: {
        const auto number = toDouble(value);
        return number ? Currency::fromDouble(*number) : std::nullopt;
    }
    }
}

std::optional<AutomationDate> toDate(const Variant& value)
{
    if (value.type() == Variant::Type::Date)
        return value.asDate();
    if (value.type() == Variant::Type::String)
        return parseDateText(value.asString());
    const auto number = toDouble(value);
    return number ? std::optional<AutomationDate>(AutomationDate(*number)) : std::nullopt;
}

std::optional<bool> toBoolean(const Variant& value)
{
    if (value.type() == Variant::Type::Boolean)
        return value.asBool();
    const auto number = toDouble(value);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

namespace {

// Doubles below this whose value is a whole number of ten-thousandths are
// written from that number: their text has at most 15 significant digits.
constexpr double LargestScaledShortcut = 1e11;

// The ten-thousandths of a double that is one exactly (as the nearest double
// to it); nullopt for any other.
std::optional<Currency> exactTenThousandths(double value)
{
    if (!(std::fabs(value) < LargestScaledShortcut))
        return std::nullopt;
    const double scaled = std::nearbyint(value * Currency::Scale);
    if (scaled / Currency::Scale != value)
        return std::nullopt;
    return Currency::fromRaw(static_cast<std::int64_t>(scaled));
}

} // namespace

QString formatNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // The usual figures (money, minutes, points) have at most four decimals: their
    // fifteen-digit form is their plain decimal text, written without a printf.
    if (const auto exact = exactTenThousandths(value))
        return exact->toString();
    QString text = QString::asprintf("%.15G", value);
    return text;
}

namespace {

QString generalDateText(AutomationDate value, const FormatSettings& format)
{
    const QString date = value.date().toString(format.shortDate);
    const QString time = value.time().toString(format.longTime);
    if (!value.hasDate())
        return time;
    if (!value.hasTime())
        return date;
    return date + u' ' + time;
}

} // namespace

QString formatGeneralDate(AutomationDate value)
{
    // The same logon times are written into every status document; a date's
    // text through its pattern costs a thousand times a look-up.
    thread_local DateFormMemo<double, QString> texts;
    return texts.get(value.serial(), [value](const FormatSettings& format) { return generalDateText(value, format); });
}

QString formatShortTime(AutomationDate value)
{
    return value.time().toString(FormatSettings::current().shortTime);
}

QString formatStandard(double value)
{
    const FormatSettings& format = FormatSettings::current();
    const auto money = Currency::fromDouble(value);
    if (!money)
        return QString::number(value, 'f', 2);
    // Two decimals, a half cent rounding away from zero as the Format function does.
    std::int64_t raw = money->raw();
    const bool negative = raw < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    const std::uint64_t cents = (magnitude + 50) / 100;
    return centsText(cents, negative && cents != 0, format.groupSeparator, format.decimalSeparator);
}

QString formatCurrency(double value)
{
    const QString standard = formatStandard(value);
    const QString& symbol = FormatSettings::current().currencySymbol;
    if (standard.startsWith(u'-'))
        return u'-' + symbol + standard.mid(1);
    return symbol + standard;
}

std::optional<QString> toText(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
    case Variant::Type::Missing:
        return QString();
    case Variant::Type::Boolean: return value.asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Variant::Type::Integer: return QString::number(value.asInteger());
    case Variant::Type::Long: return QString::number(value.asLong());
    case Variant::Type::Single:
        return value.asSingle() == 0 ? QStringLiteral("0") : QString::asprintf("%.7G", static_cast<double>(value.asSingle()));
    case Variant::Type::Double: return formatNumber(value.asDouble());
    case Variant::Type::Currency: return value.asCurrency().toString();
    case Variant::Type::Date: return formatGeneralDate(value.asDate());
    case Variant::Type::String: return value.asString();
    case Variant::Type::Object:
    case Variant::Type::Array:
        return std::nullopt;
    }
    return std::nullopt;
}

QString textOf(const Variant& value)
{
    return toText(value).value_or(QString());
}

} // namespace ov
