/*
 * Checks how text becomes a fixed listening port and that the web host agrees on the limits. Two
 * tables feed text to one parser, whose result holds either a 16-bit port or a refusal with its
 * reason. The last test passes plain integers to the range check and to a host being started.
 */
#include "server/host/listener/PortNumber.h"
#include "server/host/web/WebHost.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// A port is an unsigned 16-bit number: above 32767 as well as below.
TEST(PortNumber, AWholeNumberFromOneTo65535IsTheStationsPort)
{
    // 32767 and 32768 straddle the signed 16-bit limit, and the last case shows that surrounding
    // spaces are accepted.
    const struct {
        QString text;
        std::uint16_t port;
    } cases[] = {
        {u"9678"_s, 9678}, {u"1"_s, 1}, {u"32767"_s, 32767}, {u"32768"_s, 32768},
        {u"40000"_s, 40000}, {u"50000"_s, 50000}, {u"65535"_s, 65535}, {u" 9678 "_s, 9678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto port = PortNumber::fixedPort(c.text);
        // The streamed std::get runs only when the assertion fails, so it doesn't throw on a
        // result that holds a port.
        ASSERT_TRUE(std::holds_alternative<std::uint16_t>(port)) << std::get<PortNumber::Refused>(port).reason.toStdString();
        EXPECT_EQ(std::get<std::uint16_t>(port), c.port);
    }
}

// Nothing is rounded, cut or wrapped into a port: the refusal names the value.
TEST(PortNumber, AnythingElseIsRefusedNamingTheValue)
{
    // Cut to 16 bits, 65536 would become 0 and 70000 would become 4464. The twenty-digit value
    // exceeds even 64 bits, yet must be reported as out of range, not as text that is no number.
    const struct {
        QString text;
        QString reason;
    } cases[] = {
        {u"0"_s, u"0 is out of range (1 to 65535)"_s},
        {u"65536"_s, u"65536 is out of range (1 to 65535)"_s},
        {u"70000"_s, u"70000 is out of range (1 to 65535)"_s},
        {u"-1"_s, u"-1 is out of range (1 to 65535)"_s},
        {u"99999999999999999999"_s, u"99999999999999999999 is out of range (1 to 65535)"_s},
        {u"abc"_s, u"\"abc\" is not a whole number"_s},
        {u""_s, u"\"\" is not a whole number"_s},
        {u"3.5"_s, u"\"3.5\" is not a whole number"_s},
        {u"9678x"_s, u"\"9678x\" is not a whole number"_s},
        {u"1e4"_s, u"\"1e4\" is not a whole number"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto port = PortNumber::fixedPort(c.text);
        ASSERT_TRUE(std::holds_alternative<PortNumber::Refused>(port)) << std::get<std::uint16_t>(port);
        EXPECT_EQ(std::get<PortNumber::Refused>(port).reason, c.reason);
    }
}

// One range for both listeners: the web host refuses what lies outside it.
TEST(PortNumber, TheWebHostKeepsTheSameRange)
{
    // 0 is not tried here. The refusal is expected from start(), as setPort() returns nothing that
    // is checked.
    for (const int outside : {-1, 65536, 70000}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(PortNumber::inRange(outside));
        WebHost host;
        host.setPort(outside);
        const Expected<void> started = host.start();
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().description, u"The port %1 is out of range"_s.arg(outside));
    }
}

} // namespace
} // namespace ov
