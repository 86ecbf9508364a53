/*
 * Checks the text that PageAddress builds from a site, a path and chained query values, and the
 * header value that operatorAuthorization builds from a name and a password. Expected results are
 * written out as literals, so a change in escaping or encoding shows at once. No server or window
 * is needed.
 */
#include "console/pages/OperatorAuthorization.h"
#include "console/pages/PageAddress.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using ov::console::operatorAuthorization;
using ov::console::PageAddress;
using ov::console::PageSite;

namespace {

struct QueryCase {
    const char* name;
    const char* value;
    const char* encoded;
};

class PageAddressQuery : public testing::TestWithParam<QueryCase> {};

} // namespace

TEST_P(PageAddressQuery, EveryValueIsPercentEncodedAndReadsBackWhole)
{
    const QString value = QString::fromUtf8(GetParam().value);
    const PageAddress address = PageAddress({"127.0.0.1", "8001"}, "/OVM/OVMessageBox.asp").add("msgID", "1025").add("Message", value);
    EXPECT_EQ(address.text(), QStringLiteral("http://127.0.0.1:8001/OVM/OVMessageBox.asp?msgID=1025&Message=") +
                                  QString::fromUtf8(GetParam().encoded));
    // Reading the value back through QUrlQuery shows that nothing in it was taken as syntax: a
    // bare & would end the value early and a bare # would start the fragment.
    EXPECT_EQ(QUrlQuery(address.url()).queryItemValue("Message", QUrl::FullyDecoded), value);
}

// An empty value still leaves its key, so that address ends in "Message=".
INSTANTIATE_TEST_SUITE_P(Values, PageAddressQuery,
                         testing::Values(QueryCase{"Ampersand", "a&b", "a%26b"},
                                         QueryCase{"EqualsAndQuestionMark", "x=y?z", "x%3Dy%3Fz"},
                                         QueryCase{"HashPlusAndSpaces", "#1 + 2", "%231%20%2B%202"},
                                         QueryCase{"NonAscii", "caf\xc3\xa9", "caf%C3%A9"}, QueryCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageAddress, OriginIsWhatTheDocumentReports)
{
    // The origin drops the path and the default port 80, and puts the host in lower case; an IPv6
    // host gains brackets.
    EXPECT_EQ(PageAddress({"127.0.0.1", "8001"}, "/ovm/a.asp").origin(), "http://127.0.0.1:8001");
    EXPECT_EQ(PageAddress({"LocalHost", "80"}, "/ovm/a.asp").origin(), "http://localhost");
    EXPECT_EQ(PageAddress({"::1", "8001"}, "/ovm/a.asp").text(), "http://[::1]:8001/ovm/a.asp");
    EXPECT_EQ(PageAddress({"::1", "8001"}, "/ovm/a.asp").origin(), "http://[::1]:8001");
}

TEST(OperatorAuthorization, BasicSchemeOverNameColonPassword)
{
    // With both parts empty, the lone colon is still encoded.
    EXPECT_EQ(operatorAuthorization("", ""), "Basic Og==");
    EXPECT_EQ(operatorAuthorization("user", "pass"), "Basic dXNlcjpwYXNz");
    // The name is encoded as UTF-8 before Base64, and a colon in the password stays as it is.
    EXPECT_EQ(operatorAuthorization(QString::fromUtf8("\xc3\xa9"), "p:w"), "Basic w6k6cDp3");
}
