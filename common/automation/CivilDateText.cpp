/*
 * Reads date and time texts by walking the pattern and the text side by side, collecting numbers
 * into a Fields record. The two public functions then check that the pattern held the fields they
 * need and build the value from them. Patterns that cannot be handled here go to Qt's parser,
 * while a text that fails to match gives an invalid value at once.
 */
#include "common/automation/CivilDateText.h"

#include <optional>

namespace ov {

namespace {

constexpr int NotRead = -1;
constexpr int HoursPerHalfDay = 12;
constexpr int TwentiethCentury = 1900;

// No is final and gives the caller an invalid value; Unsupported speaks of the pattern, not the
// text, and sends both to Qt.
enum class Match { Yes, No, Unsupported };

// The date fields and the hour start at NotRead because the callers must know whether the pattern
// held them. Minute and second start at 0, so "H:mm" yields a full time.
struct Fields {
    int year = NotRead;
    int month = NotRead;
    int day = NotRead;
    int hour = NotRead;
    int minute = 0;
    int second = 0;
    QChar hourLetter;
    std::optional<bool> afternoon;
};

qsizetype runLength(const QString& form, qsizetype at)
{
    qsizetype end = at;
    while (end < form.size() && form[end] == form[at])
        ++end;
    return end - at;
}

// Takes as many digits as it can up to maxDigits, and moves pos only on success. With limits 1 and
// 2, "123" gives 12 and leaves the 3 for the next part of the pattern.
bool readNumber(QStringView text, qsizetype& pos, int minDigits, int maxDigits, int& value)
{
    int digits = 0;
    value = 0;
    while (digits < maxDigits && pos + digits < text.size() && text[pos + digits].isDigit()) {
        value = value * 10 + text[pos + digits].digitValue();
        ++digits;
    }
    if (digits < minDigits)
        return false;
    pos += digits;
    return true;
}

// "AM" or "PM" in any letter case.
bool readMeridiem(QStringView text, qsizetype& pos, Fields& fields)
{
    const QStringView word = text.mid(pos, 2);
    if (word.compare(u"AM", Qt::CaseInsensitive) == 0)
        fields.afternoon = false;
    else if (word.compare(u"PM", Qt::CaseInsensitive) == 0)
        fields.afternoon = true;
    else
        return false;
    pos += 2;
    return true;
}

// One numeric field: a single letter takes one or two digits, a double letter exactly two.
Match readField(QStringView text, qsizetype& pos, QChar letter, qsizetype run, Fields& fields)
{
    int value = 0;
    if (letter == u'y') {
        if (run != 2 && run != 4)
            return Match::Unsupported;
        if (!readNumber(text, pos, static_cast<int>(run), static_cast<int>(run), value))
            return Match::No;
        // A two-digit year falls in the 1900s, as with Qt's default: "05" is 1905.
        fields.year = run == 2 ? TwentiethCentury + value : value;
        return Match::Yes;
    }
    // Three or more letters, as in "MMM", can ask for a name instead of a number.
    if (run > 2)
        return Match::Unsupported;
    if (!readNumber(text, pos, static_cast<int>(run), 2, value))
        return Match::No;
    switch (letter.unicode()) {
    case u'd': fields.day = value; break;
    case u'M': fields.month = value; break;
    case u'h':
    case u'H': fields.hour = value; fields.hourLetter = letter; break;
    case u'm': fields.minute = value; break;
    default: fields.second = value; break;
    }
    return Match::Yes;
}

bool isFieldLetter(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y' || c == u'h' || c == u'H' || c == u'm' || c == u's';
}

// Other pattern letters (names of days and months, milliseconds, zones) are Qt's.
bool isOtherPatternLetter(QChar c)
{
    return c == u'z' || c == u't' || c == u'\'';
}

Match matchForm(QStringView text, const QString& form, Fields& fields)
{
    qsizetype pos = 0;
    for (qsizetype i = 0; i < form.size();) {
        const QChar c = form[i];
        if (isFieldLetter(c)) {
            const qsizetype run = runLength(form, i);
            const Match field = readField(text, pos, c, run, fields);
            if (field != Match::Yes)
                return field;
            i += run;
        } else if (c == u'A' || c == u'a') {
            if (!readMeridiem(text, pos, fields))
                return Match::No;
            // "AP" is one marker of two letters, a lone "A" a marker of one; both read two
            // characters of text.
            i += i + 1 < form.size() && (form[i + 1] == u'P' || form[i + 1] == u'p') ? 2 : 1;
        } else if (isOtherPatternLetter(c)) {
            return Match::Unsupported;
        } else {
            if (pos >= text.size() || text[pos] != c)
                return Match::No;
            ++pos;
            ++i;
        }
    }
    // Text left over after the pattern ends is a mismatch, so "2024-01-05x" fails "yyyy-MM-dd".
    return pos == text.size() ? Match::Yes : Match::No;
}

// The hour on the 24-hour clock: "h" with AM/PM counts 0-12 on the half day;
// "H" with AM/PM must agree with it.
std::optional<int> hourOfDay(const Fields& fields)
{
    if (!fields.afternoon)
        return fields.hour;
    const bool afternoon = *fields.afternoon;
    // With "H", 13 PM stays 13, while 13 AM and 1 PM contradict themselves and give nullopt.
    if (fields.hourLetter == u'H')
        return (fields.hour >= HoursPerHalfDay) == afternoon ? std::optional<int>(fields.hour) : std::nullopt;
    if (fields.hour > HoursPerHalfDay)
        return std::nullopt;
    // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 1 PM
    // is 13.
    return fields.hour % HoursPerHalfDay + (afternoon ? HoursPerHalfDay : 0);
}

} // namespace

QDate civilDateFromText(const QString& text, const QString& form)
{
    Fields fields;
    const Match match = matchForm(text, form, fields);
    const bool dateOnly = fields.year != NotRead && fields.month != NotRead && fields.day != NotRead
        && fields.hourLetter.isNull() && !fields.afternoon;
    // A mismatch must not reach Qt: callers try several patterns in turn, and each failed one
    // would then pay for the slow parser.
    if (match == Match::Unsupported || (match == Match::Yes && !dateOnly))
        return QDate::fromString(text, form);
    return match == Match::Yes ? QDate(fields.year, fields.month, fields.day) : QDate();
}

QTime civilTimeFromText(const QString& text, const QString& form)
{
    Fields fields;
    const Match match = matchForm(text, form, fields);
    const bool timeOnly = fields.hour != NotRead && fields.year == NotRead && fields.month == NotRead
        && fields.day == NotRead;
    if (match == Match::Unsupported || (match == Match::Yes && !timeOnly))
        return QTime::fromString(text, form);
    if (match == Match::No)
        return QTime();
    const std::optional<int> hour = hourOfDay(fields);
    // Ranges are not checked while reading; QTime's constructor turns an hour of 24 or a minute of
    // 60 into an invalid time.
    return hour ? QTime(*hour, fields.minute, fields.second) : QTime();
}

} // namespace ov
