#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace ov {

// What the workstations need of the wire codec: scrambling a plain message into
// the bytes of one send, unscrambling received bytes, and splitting a plain
// message at "|" into a field table.
class MessageCodec {
public:
    virtual ~MessageCodec() = default;

    virtual QByteArray encode(const QString& plain) const = 0;
    virtual QString decode(const QByteArray& scrambled) const = 0;
    // Trims the text in place and fills fields 1 upwards of the table (index 0 and
    // fields past the count keep what they held); returns the count, which is
    // table.size() when the message had more fields than the table holds.
    virtual int split(QString& text, std::vector<QString>& table) const = 0;
};

} // namespace ov
