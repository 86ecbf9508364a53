#include "server/sessions/WireMessage.h"

#include "server/sessions/sockcomm.h"

namespace ov {

WireMessage::WireMessage(QString plain) : text(std::move(plain)), fields(FieldTableUpper + 1)
{
    sockcomm::SplitMessage(text, fields, count);
}

} // namespace ov
