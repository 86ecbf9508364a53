#pragma once

#include "common/automation/Expected.h"

#include <QByteArray>
#include <QString>

namespace ov {

// Reads a reply of the central server into text in the encoding the reply
// declares: its byte order mark first, then the encoding of its XML
// declaration, then the charset of its Content-Type, and UTF-8 when none of
// them says. A reply in an encoding the server cannot read, or whose bytes are
// not text of that encoding, comes back as the reason it cannot be read: it is
// refused whole rather than stored with characters replaced.
class ReplyEncoding {
public:
    using Text = Expected<QString, QString>;

    static Text text(const QByteArray& body, const QByteArray& contentType);

    // The name of the encoding the reply is read in, by the order above.
    static QByteArray nameOf(const QByteArray& body, const QByteArray& contentType);
};

} // namespace ov
