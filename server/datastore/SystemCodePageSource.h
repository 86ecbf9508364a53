#pragma once

#include "server/datastore/CodePageSource.h"

#include <QString>
#include <QStringList>

namespace ov {

// The code pages that the system's converters (Qt's, backed by ICU) can
// convert. Only the code pages of the web-encodings table are asked about,
// in ascending order; a code page counts when one of its names opens a
// converter. The converters make no difference between installed and
// supported code pages, so both selections give the same list.
class SystemCodePageSource : public CodePageSource {
public:
    std::vector<std::int32_t> codePages(CodePageSelection selection) const override;

    // The converter names tried for a code page: its charset as the table
    // gives it without blanks, then the usual aliases of the number.
    static QStringList converterNames(std::int32_t codePage, const QString& charset);
    static bool canConvert(std::int32_t codePage, const QString& charset);
};

} // namespace ov
