/*
 * Lists the code pages Qt can decode by trying a few names for each table entry and keeping its
 * number when one of them opens a decoder.
 */
#include "server/datastore/SystemCodePageSource.h"

#include "server/datastore/EnumLanguages.h"

#include <QStringDecoder>

#include <algorithm>

namespace ov {

using namespace Qt::Literals::StringLiterals;

QStringList SystemCodePageSource::converterNames(std::int32_t codePage, const QString& charset)
{
    QString compact = charset;
    compact.remove(u' ');
    const QString number = QString::number(codePage);
    QStringList names;
    // A charset of nothing but blanks adds no name, leaving the aliases: 1252 gives cp1252,
    // windows-1252 and ibm-1252, in that order.
    if (!compact.isEmpty())
        names << compact;
    names << u"cp"_s + number << u"windows-"_s + number << u"ibm-"_s + number;
    return names;
}

bool SystemCodePageSource::canConvert(std::int32_t codePage, const QString& charset)
{
    const QStringList names = converterNames(codePage, charset);
    return std::any_of(names.begin(), names.end(), [](const QString& name) {
        return QStringDecoder(name.toLatin1().constData()).isValid();
    });
}

std::vector<std::int32_t> SystemCodePageSource::codePages(CodePageSelection) const
{
    std::vector<std::int32_t> found;
    for (const CodePageEntry& entry : EnumLanguages::codePageTable())
        if (canConvert(entry.reported, entry.Charset))
            found.push_back(entry.reported);
    // The table's own order is not relied on; the promised ascending order comes from here.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace ov
