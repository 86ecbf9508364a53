#pragma once

#include <QString>

namespace ov {

// The text forms that the Windows programs took from the machine's locale come
// from this one setting, so output is the same on every machine. Formats use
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
