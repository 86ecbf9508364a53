// Customer and ticket ids and passwords that a workstation could not carry,
// or ids that would look like another, are refused before they are stored.
#include "server/sessions/CustomerCredentials.h"
#include "server/sessions/WireCodePage.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

struct Case {
    QString text;
    const char* refusal; // a part of the refusal's text; nullptr: taken
};

void expectChecked(const Case& c, const Expected<void>& checked)
{
    SCOPED_TRACE(c.text.toStdString());
    if (!c.refusal) {
        EXPECT_TRUE(checked) << checked.error().description.toStdString();
        return;
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code, CustomerCredentials::Refused);
    EXPECT_TRUE(checked.error().description.contains(QLatin1String(c.refusal)))
        << checked.error().description.toStdString();
}

const char* const Separator = "hold \"|\"";
const char* const Control = "control character";
const char* const Blank = "begin or end with a blank";
const char* const Nothing = "empty or blanks only";
const char* const Unseen = "shows as nothing";
const char* const CodePage = "code page";

const WireCodePage Windows1252;

TEST(CustomerCredentials, NewIdsThatCouldNotTravelOrLookLikeAnotherAreRefused)
{
    const Case cases[] = {
        {u"a|b"_s, Separator},
        {u"evil||0|0|00:00|0|0|0.00|0"_s, Separator},
        {u"|"_s, Separator},
        {u"x\u0001y"_s, Control},
        {u"x\0y"_s, Control},
        {u"x\ty"_s, Control},
        {u"x\u001Fy"_s, Control},
        {u"x\u007Fy"_s, Control},
        {u"x\u0085y"_s, Control},
        {u"x\u009Fy"_s, Control},
        {u"\tpad"_s, Control},
        {QString(), Nothing},
        {u"   "_s, Nothing},
        {u"\u00A0"_s, Nothing},
        {u" pad"_s, Blank},
        {u"pad "_s, Blank},
        {u"\u3000pad"_s, Blank},
        {u"pad"_s, nullptr},
        {u"Jürgen"_s, nullptr},
        {u"two words"_s, nullptr},
        {u"x\u00A0y"_s, nullptr},
        {u"€uro"_s, nullptr},
        {u"7_12"_s, nullptr},
        // What a station shows as nothing, whatever its code page.
        {u"pad\u200B"_s, Unseen},
        {u"\u200B"_s, Unseen},
        {u"\uFEFFpad"_s, Unseen},
        {u"p\u00ADad"_s, Unseen}, // a soft hyphen, which windows-1252 has a byte for
        {u"p\u200Dad"_s, Unseen},
        {u"pad\u2060"_s, Unseen},
        {u"pad\u034F"_s, Unseen},
        {u"pad\uFE0F"_s, Unseen},
        {u"pad\U000E0041"_s, Unseen},
        {u"\u2800"_s, Unseen},
        {u"\u3164"_s, Unseen},
        {u"\u115F"_s, Unseen},
        {u"\u1160"_s, Unseen},
        {u"\uFFA0"_s, Unseen},
        {u"pad\u3164"_s, Unseen},
        // What windows-1252 has no byte for: a station would send "?".
        {u"Ελένη"_s, CodePage},
        {u"ｐａｄ"_s, CodePage},
        {u"İpek"_s, CodePage},
        {u"ırmak"_s, CodePage},
        {u"pad\U0001F600"_s, CodePage},
        {u"Œuvre ŠŽž"_s, nullptr},
        {u"what?"_s, nullptr},
    };
    for (const Case& c : cases)
        expectChecked(c, CustomerCredentials::checkNewId(c.text, Windows1252));
}

// The code page is the wire's own: what it carries is taken, and what shows
// as nothing is refused under every one.
TEST(CustomerCredentials, NewIdsAreCheckedAgainstTheConfiguredCodePage)
{
    const WireCodePage greek(u"windows-1253"_s);
    const WireCodePage turkish(u"windows-1254"_s);
    const struct {
        Case c;
        const WireCodePage& wire;
    } cases[] = {
        {{u"Ελένη"_s, nullptr}, greek},
        {{u"Jürgen"_s, CodePage}, greek},
        {{u"Ελένη\u200B"_s, Unseen}, greek},
        {{u"İpek"_s, nullptr}, turkish},
        {{u"ırmak"_s, nullptr}, turkish},
        {{u"Ελένη"_s, CodePage}, turkish},
        {{u"\u2800"_s, Unseen}, turkish},
    };
    for (const auto& [c, wire] : cases)
        expectChecked(c, CustomerCredentials::checkNewId(c.text, wire));
}

TEST(CustomerCredentials, PasswordsMayBeEmptyOrHoldBlanksButNoSeparatorOrControlCharacter)
{
    const Case cases[] = {
        {u"a|b"_s, Separator},
        {u"x\u0001y"_s, Control},
        {u"x\0y"_s, Control},
        {u"x\u0085y"_s, Control},
        {u"new\n"_s, Control},
        {QString(), nullptr},
        {u"   "_s, nullptr},
        {u" two words "_s, nullptr},
        {u"Jürgen"_s, nullptr},
    };
    for (const Case& c : cases)
        expectChecked(c, CustomerCredentials::checkNewPassword(c.text));
}

TEST(CustomerCredentials, AnAccountIsCheckedIdFirst)
{
    const Expected<void> both = CustomerCredentials::checkNewAccount(u" pad"_s, u"a|b"_s, Windows1252);
    ASSERT_FALSE(both);
    EXPECT_TRUE(both.error().description.startsWith(u"A customer id"_s)) << both.error().description.toStdString();
    const Expected<void> password = CustomerCredentials::checkNewAccount(u"pad"_s, u"a|b"_s, Windows1252);
    ASSERT_FALSE(password);
    EXPECT_TRUE(password.error().description.startsWith(u"A password"_s));
    EXPECT_TRUE(CustomerCredentials::checkNewAccount(u"pad"_s, QString(), Windows1252));
}

} // namespace
} // namespace ov
