#pragma once

#include <QString>

namespace ov {

// Dates, times and numbers are written in the forms of this one setting rather
// than the machine's locale, so output is the same on every machine. Formats use
// QDate/QTime pattern letters.
struct FormatSettings {
    QString shortDate = QStringLiteral("M/d/yyyy");
    QString longTime = QStringLiteral("h:mm:ss AP");
    QString shortTime = QStringLiteral("HH:mm");
    QChar decimalSeparator = u'.';
    QChar groupSeparator = u',';
    QString currencySymbol = QStringLiteral("$");

    // The process-wide setting; programs replace it once at start-up.
    static const FormatSettings& current();
    static void setCurrent(const FormatSettings& settings);
};

} // namespace ov
