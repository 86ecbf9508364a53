#pragma once

#include <QString>

namespace ov {

class XmlWriter;

// The header by which the site names itself in every document it sends the
// central server: its site id, the server's name or address and the web
// host's HTTP port.
struct LocalSite {
    QString LocalName;
    QString LocalAddress;
    QString LocalHTTPPort;

    // The three elements, one after the other, into the element now open.
    void write(XmlWriter& out) const;
};

} // namespace ov
