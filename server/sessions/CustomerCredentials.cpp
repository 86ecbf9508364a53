#include "server/sessions/CustomerCredentials.h"

#include <algorithm>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr QChar Separator = u'|';

// C0, DEL and C1: nobody types them, a station's code page has no byte for
// the C1 ones, and the status list shows none of them as it is stored.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u <= 0x1F || (u >= 0x7F && u <= 0x9F);
}

bool holdsControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isControl);
}

Unexpected<Failure> refused(const QString& what, const QString& why)
{
    return Unexpected(Failure{CustomerCredentials::Refused, u"OVWorkstations"_s, what + u" cannot "_s + why});
}

// What no text that travels in a field may hold.
Expected<void> checkFieldText(const QString& what, const QString& text)
{
    if (text.contains(Separator))
        return refused(what, u"hold \"|\": it separates the fields of the workstations' messages."_s);
    if (holdsControl(text))
        return refused(what, u"hold a control character (U+0000 to U+001F, U+007F to U+009F)."_s);
    return {};
}

} // namespace

Expected<void> CustomerCredentials::checkNewId(const QString& id)
{
    const QString what = u"A customer id"_s;
    if (const Expected<void> field = checkFieldText(what, id); !field)
        return field;
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return refused(what, u"be empty or blanks only."_s);
    if (trimmed.size() != id.size())
        return refused(what, u"begin or end with a blank."_s);
    return {};
}

Expected<void> CustomerCredentials::checkNewPassword(const QString& password)
{
    return checkFieldText(u"A password"_s, password);
}

Expected<void> CustomerCredentials::checkNewAccount(const QString& id, const QString& password)
{
    if (const Expected<void> checked = checkNewId(id); !checked)
        return checked;
    return checkNewPassword(password);
}

} // namespace ov
