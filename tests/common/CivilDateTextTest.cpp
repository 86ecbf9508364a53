/*
 * Compares civilDateFromText and civilTimeFromText with QDate::fromString and QTime::fromString
 * over tables of text and form pairs. No expected values are written down: Qt's answer is computed
 * for each row, so a new row needs only the text and its form. A mismatch prints both, which
 * identifies the row.
 */
#include "common/automation/CivilDateText.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

struct Case {
    const char* text;
    const char* form;
};

// The civil reading must give what Qt's own parser gives (the tests run in UTC,
// where Qt's local-time checks change nothing): matches, near misses, ranges,
// letter case, leading zeros and stray blanks.
TEST(CivilDateText, DatesReadAsQtReadsThem)
{
    // The rows include fields shorter or longer than the form asks for, days their month lacks
    // (2/29/2023 beside 2/29/2024), a wrong separator, a sign, an empty text, an empty form and
    // forms with month or weekday names.
    const Case cases[] = {
        {"3/19/2024", "M/d/yyyy"}, {"03/05/2024", "MM/dd/yyyy"}, {"3/05/2024", "MM/dd/yyyy"},
        {"03/5/2024", "M/d/yyyy"}, {"003/5/2024", "M/d/yyyy"}, {"3/5/24", "M/d/yy"}, {"12/31/99", "MM/dd/yy"},
        {"3/5/24", "M/d/yyyy"}, {"3/5/024", "M/d/yyyy"}, {"3/5/20245", "M/d/yyyy"}, {" 3/5/2024", "M/d/yyyy"},
        {"3/5/2024 ", "M/d/yyyy"}, {"13/5/2024", "M/d/yyyy"}, {"2/29/2023", "M/d/yyyy"}, {"2/29/2024", "M/d/yyyy"},
        {"4/31/2024", "M/d/yyyy"}, {"3-5-2024", "M/d/yyyy"}, {"+3/5/2024", "M/d/yyyy"}, {"2024-01-05", "yyyy-MM-dd"},
        {"2024-1-5", "yyyy-MM-dd"}, {"05.03.2024", "dd.MM.yyyy"}, {"", "M/d/yyyy"}, {"3/19/2024", ""},
        {"5 Mar 2024", "d MMM yyyy"}, {"Tue 3/19/2024", "ddd M/d/yyyy"}, {"3/19", "M/d"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString form = QString::fromLatin1(c.form);
        // Two invalid dates compare equal, so a text Qt refuses must be refused here as well.
        EXPECT_EQ(civilDateFromText(text, form), QDate::fromString(text, form)) << c.text << " / " << c.form;
    }
}

TEST(CivilDateText, TimesReadAsQtReadsThem)
{
    // The rows vary the AM/PM marker's case, spelling and agreement with the hour, then try hour
    // 24, minute 60 and second 60, missing or extra zeros, and milliseconds.
    const Case cases[] = {
        {"8:00:00 PM", "h:mm:ss AP"}, {"8:00:00 pm", "h:mm:ss AP"}, {"8:00:00 Pm", "h:mm:ss AP"},
        {"0:30:00 AM", "h:mm:ss AP"}, {"12:30:00 AM", "h:mm:ss AP"}, {"12:30:00 PM", "h:mm:ss AP"},
        {"13:30:00 PM", "h:mm:ss AP"}, {"20:00:00", "h:mm:ss AP"}, {"8:0:00 PM", "h:mm:ss AP"},
        {"8:00:00PM", "h:mm:ss AP"}, {"8:00:00 P", "h:mm:ss AP"}, {"8:00:00 XM", "h:mm:ss AP"},
        {"20:00", "h:mm"}, {"8:00:00 PM", "H:mm:ss"}, {"8:00:00 PM", "H:mm:ss AP"}, {"20:00:00 PM", "H:mm:ss AP"},
        {"20:00:00 AM", "H:mm:ss AP"}, {"24:00:00", "H:mm:ss"}, {"08:00:00", "H:mm:ss"}, {"008:00:00", "H:mm:ss"},
        {"8:60:00", "H:mm:ss"}, {"8:59:60", "H:mm:ss"}, {"8:5", "H:mm"}, {"14:07:09", "HH:mm:ss"},
        {"4:07:09", "HH:mm:ss"}, {"8:00:00 pm", "h:mm:ss ap"}, {"8:00:00 AM", "h:mm:ss a"}, {"09:05", "HH:mm"},
        {"9:05:01.250", "H:mm:ss.zzz"}, {"", "H:mm"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString form = QString::fromLatin1(c.form);
        EXPECT_EQ(civilTimeFromText(text, form), QTime::fromString(text, form)) << c.text << " / " << c.form;
    }
}

} // namespace
} // namespace ov
