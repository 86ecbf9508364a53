#include "server/sync/LocalSite.h"

#include "common/xml/XmlWriter.h"

namespace ov {

void LocalSite::write(XmlWriter& out) const
{
    out.element(QStringLiteral("LocalName"), LocalName);
    out.element(QStringLiteral("LocalAddress"), LocalAddress);
    out.element(QStringLiteral("LocalHTTPPort"), LocalHTTPPort);
}

} // namespace ov
