/*
 * Splits a request's path into the lower-cased pieces that the filter's rules compare, so those
 * comparisons need no case handling of their own.
 */
#include "server/host/web/RequestPath.h"

namespace ov {

namespace {

constexpr int EndingLength = 3;

} // namespace

RequestPath RequestPath::of(const QString& requestPath)
{
    RequestPath result;
    result.path = requestPath.toLower();
    if (result.path.size() >= EndingLength)
        result.ending = result.path.right(EndingLength);
    // Searching from index 1 skips the leading slash: in "/ovm/x.asp" the mark is 4, so mid(1, 3)
    // gives "ovm".
    const qsizetype mark = result.path.indexOf(u'/', 1);
    result.topLevel = mark < 0;
    if (!result.topLevel)
        result.folder = result.path.mid(1, mark - 1);
    return result;
}

bool RequestPath::inConsoleFolder() const
{
    return folder == QStringLiteral("ovm") || folder == QStringLiteral("ovt");
}

} // namespace ov
