#include "server/host/listener/PortNumber.h"

#include <algorithm>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

bool isDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isWholeNumber(const QString& text)
{
    return isDigits(text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text);
}

} // namespace

// No rounding, no leading-number reading: "3.5" or "9678x" is a typing
// error, and a port taken from it would be one nobody asked for.
std::variant<std::uint16_t, PortNumber::Refused> PortNumber::fixedPort(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!isWholeNumber(trimmed))
        return Refused{u"\"%1\" is not a whole number"_s.arg(text)};
    bool fits = false;
    const qlonglong port = trimmed.toLongLong(&fits);
    if (!fits || !inRange(port) || port == AnyFree)
        return Refused{u"%1 is out of range (1 to %2)"_s.arg(trimmed).arg(Highest)};
    return static_cast<std::uint16_t>(port);
}

} // namespace ov
