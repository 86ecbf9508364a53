#include "server/sessions/CustomerCredentials.h"

#include "server/sessions/WireCodePage.h"

#include <QList>

#include <algorithm>
#include <iterator>
#include <optional>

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

// The code points of Unicode's Default_Ignorable_Code_Point that are not
// format characters, and the letters and symbols that show as a blank.
struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range Unseen[] = {
    {0x034F, 0x034F},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x2800, 0x2800},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool isUnseen(char32_t c)
{
    if (QChar::category(c) == QChar::Other_Format)
        return true;
    return std::any_of(std::begin(Unseen), std::end(Unseen),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

std::optional<char32_t> firstUnseen(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (isUnseen(c))
            return c;
    return std::nullopt;
}

QString codePointName(char32_t c)
{
    return u"U+%1"_s.arg(static_cast<uint>(c), 4, 16, QChar(u'0')).toUpper();
}

} // namespace

Expected<void> CustomerCredentials::checkNewId(const QString& id, const WireCodePage& wire)
{
    const QString what = u"A customer id"_s;
    if (const Expected<void> field = checkFieldText(what, id); !field)
        return field;
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return refused(what, u"be empty or blanks only."_s);
    if (trimmed.size() != id.size())
        return refused(what, u"begin or end with a blank."_s);
    if (const std::optional<char32_t> unseen = firstUnseen(id))
        return refused(what, u"hold "_s + codePointName(*unseen)
                                 + u": it shows as nothing, and the id would look like another."_s);
    if (!wire.carries(id))
        return refused(what, u"hold a character that the workstations' code page "_s + wire.name()
                                 + u" cannot carry: a workstation would send \"?\" in its place."_s);
    return {};
}

Expected<void> CustomerCredentials::checkNewPassword(const QString& password)
{
    return checkFieldText(u"A password"_s, password);
}

Expected<void> CustomerCredentials::checkNewAccount(const QString& id, const QString& password,
                                                    const WireCodePage& wire)
{
    if (const Expected<void> checked = checkNewId(id, wire); !checked)
        return checked;
    return checkNewPassword(password);
}

} // namespace ov
