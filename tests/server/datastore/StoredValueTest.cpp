/*
 * Checks the hand-written date reader against a regular expression over a list of well-formed,
 * malformed and oddly spaced texts. No expected dates are written down: the pattern's answer is
 * the expected one, for acceptance and for value.
 */
#include "server/datastore/StoredValue.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// The form a date column's text takes, as a pattern: the reader by hand must
// accept exactly what it accepts, and read the same parts.
std::optional<AutomationDate> byPattern(const QString& text)
{
    // The time is optional as a whole, and so are its seconds. Without Unicode properties \d takes
    // ASCII digits only, so the Arabic-Indic and full-width digits in the list don't match.
    static const QRegularExpression form(uR"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$)"_s);
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Parts that are absent count as 0, so "2026-03-01" means midnight.
    const auto part = [&](int i) { return m.captured(i).isEmpty() ? 0 : m.captured(i).toInt(); };
    // The pattern checks only the form. What becomes of a 30 February or an hour of 24 is left to
    // fromCivil.
    return AutomationDate::fromCivil(part(1), part(2), part(3), part(4), part(5), part(6));
}

TEST(StoredValueTest, ADateTextIsReadAsItsPatternReadsIt)
{
    const QString texts[] = {
        u"2026-03-01"_s, u"2026-03-01 12:34"_s, u"2026-03-01 12:34:56"_s, u"2026-03-01T12:34:56"_s,
        u"0100-01-01 00:00:00"_s, u"9999-12-31 23:59:59"_s, u"0000-00-00"_s, u"2026-02-30"_s, u"2026-13-01"_s,
        u"2026-03-01 24:00:00"_s, u"2026-03-01 23:60:61"_s,
        u"  2026-03-01 01:02:03\t\n"_s, u"\u00a02026-03-01\u2003"_s, u"2026-03-01\n"_s,
        u""_s, u" "_s, u"2026-03-1"_s, u"2026-3-01"_s, u"26-03-01"_s, u"20260-03-01"_s, u"+2026-03-01"_s,
        u"2026/03/01"_s, u"2026-03-01t12:34"_s, u"2026-03-01  12:34"_s, u"2026-03-01 12:3"_s, u"2026-03-01 12:34:5"_s,
        u"2026-03-01 12:34:56.789"_s, u"2026-03-01T12:34:56Z"_s, u"2026-03-01 12-34-56"_s, u"2026-03-01 12:34:"_s,
        u"2026-03-01 1a:34"_s, u"2026-0x-01"_s, u"\u0662\u0660\u0662\u0666-03-01"_s, u"\uff12026-03-01"_s,
        u"2026-03-01 12:34\u00a0"_s, u"not a date"_s,
    };
    for (const QString& text : texts) {
        const auto expected = byPattern(text);
        const auto read = StoredValues::parseDate(text);
        // An ASSERT, because expected is dereferenced below once read holds a value.
        ASSERT_EQ(read.has_value(), expected.has_value()) << text.toStdString();
        if (read)
            EXPECT_EQ(read->serial(), expected->serial()) << text.toStdString();
    }
}

} // namespace
} // namespace ov::test
