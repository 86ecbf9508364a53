/*
 * Compares two addresses part by part for the view's load tracking.
 */
#include "console/pages/PageLoad.h"

namespace ov::console {

bool sameAddress(const QUrl& one, const QUrl& other)
{
    // A missing port counts as 80: h/a matches h:80/a.
    return one.scheme().compare(other.scheme(), Qt::CaseInsensitive) == 0 &&
           one.host().compare(other.host(), Qt::CaseInsensitive) == 0 && one.port(80) == other.port(80) &&
           one.path(QUrl::FullyDecoded) == other.path(QUrl::FullyDecoded);
}

} // namespace ov::console
