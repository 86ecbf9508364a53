/*
 * Pins down how a message travels: WireCodePage turns text into bytes, scramble puts the key first
 * and then two base-255 digits of byte times key for each byte, and unscramble and DecodeMessage
 * go back. EncodeMessage does the whole outward path under the server's key. Input that cannot be
 * such a message gives nullopt, which differs from an empty message. SplitMessage then cuts
 * decoded text at its bars into a table that starts at index 1. The tests share two helpers that
 * build byte arrays and no state, so they can run in any order.
 */
#include "server/sessions/sockcomm.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ov {
namespace {

// Takes ints so that byte values above 127 can be written as they are; the cast keeps the low
// eight bits of each.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Holds 0 as well as 255, so a step that took a zero byte for the end of the data would show up as
// a short result.
QByteArray everyByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    return all;
}

TEST(sockcomm, EveryByteSurvivesTheRoundTripUnderTheExtremeKeys)
{
    for (const std::uint8_t key : {std::uint8_t{1}, std::uint8_t{128}, sockcomm::ServerKey}) {
        const QByteArray scrambled = sockcomm::scramble(everyByte(), key);
        // One key byte and two digits for each of the 256 bytes make 513. The high digit fits in a
        // byte because it never exceeds the key: 255 * 128 = 32640 gives exactly 128. The size is
        // asserted, not expected, because the next line reads the first byte.
        ASSERT_EQ(scrambled.size(), 1 + 2 * 256) << int(key);
        EXPECT_EQ(static_cast<std::uint8_t>(scrambled[0]), key);
        EXPECT_EQ(sockcomm::unscramble(scrambled), everyByte()) << int(key);
    }
}

TEST(sockcomm, EveryCodePageCharacterSurvivesTheTextRoundTrip)
{
    const WireCodePage codePage;
    const QString text = codePage.toText(everyByte());
    // Each byte has to give exactly one character, even the values that windows-1252 leaves
    // unassigned, or the full round trip below could not hold.
    ASSERT_EQ(text.size(), 256);
    for (const QString& sample : {text, QString(), QStringLiteral("5|PC 1|"), QStringLiteral(" | ")}) {
        const QByteArray wire = sockcomm::EncodeMessage(sample, codePage);
        // A key and whole pairs always make an odd length; the empty text gives the key alone,
        // which is 1.
        EXPECT_EQ(wire.size() % 2, 1);
        EXPECT_EQ(sockcomm::DecodeMessage(wire, codePage), sample);
    }
}

TEST(sockcomm, GoldenVectorsWorkedByHand)
{
    struct Case {
        QString text;
        std::uint8_t key;
        QByteArray wire;
    };
    const Case cases[] = {
        // Key 1: every character is its own low digit.
        {QStringLiteral("5|PC1"), 1, bytes({1, 0, 0x35, 0, 0x7C, 0, 0x50, 0, 0x43, 0, 0x31})},
        // "1" is 49; 49 * 97 = 4753 = 18 * 255 + 163.
        {QStringLiteral("1"), 97, bytes({97, 18, 163})},
        // y-diaeresis is byte 255: 255 * 128 = 32640 = 128 * 255 + 0; then byte 0.
        {QString(QChar(0xFF)) + QChar(0), 128, bytes({128, 128, 0, 0, 0})},
        // e-acute is byte 233: 233 * 2 = 466 = 1 * 255 + 211.
        {QStringLiteral("\u00e9"), 2, bytes({2, 1, 211})},
        // The euro sign is byte 128 in windows-1252: 128 * 3 = 384 = 1 * 255 + 129.
        {QStringLiteral("\u20ac"), 3, bytes({3, 1, 129})},
        {QString(), 5, bytes({5})},
    };
    const WireCodePage codePage;
    for (const Case& c : cases) {
        // scramble is called directly because EncodeMessage offers no choice of key; decoding
        // needs none, as it reads the key from the first byte.
        EXPECT_EQ(sockcomm::scramble(codePage.fromText(c.text), c.key), c.wire) << c.text.toStdString();
        EXPECT_EQ(sockcomm::DecodeMessage(c.wire, codePage), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(sockcomm::EncodeMessage(QStringLiteral("1")), bytes({sockcomm::ServerKey, 18, 163}));
}

TEST(sockcomm, MalformedMessagesAreDropped)
{
    const QByteArray malformed[] = {
        QByteArray(),                // nothing at all
        bytes({0, 0, 65}),           // key 0
        bytes({1, 0}),               // one byte left over after the key
        bytes({1, 0, 65, 0}),        // one byte left over after a pair
        bytes({1, 1, 1}),            // 256 under key 1 is not one byte
        bytes({128, 255, 254}),      // 65279 / 128 is far above 255
        bytes({2, 0, 65, 255, 254}), // a good pair does not save a bad one
    };
    // The result has to be nullopt and not an empty text, since a lone valid key, such as the
    // single byte 5 above, is a well-formed empty message.
    for (const QByteArray& wire : malformed) {
        EXPECT_EQ(sockcomm::unscramble(wire), std::nullopt) << wire.toHex().toStdString();
        EXPECT_EQ(sockcomm::DecodeMessage(wire), std::nullopt) << wire.toHex().toStdString();
    }
}

// A pair written by scramble is an exact multiple of its key, so the rounding shows only in pairs
// that were made some other way.
TEST(sockcomm, InexactPairsRoundToTheNearestByteHalvesToEven)
{
    // Key 2: 3 / 2 = 1.5 goes to 2, 5 / 2 = 2.5 goes to 2, 7 / 2 = 3.5 goes to 4.
    EXPECT_EQ(sockcomm::unscramble(bytes({2, 0, 3, 0, 5, 0, 7})), bytes({2, 2, 4}));
    // Keys above 128 come from no sender of ours but still decode exactly.
    EXPECT_EQ(sockcomm::unscramble(sockcomm::scramble(everyByte(), 200)), everyByte());
}

TEST(sockcomm, CharactersOutsideTheCodePageTravelAsQuestionMarks)
{
    const QByteArray wire = sockcomm::EncodeMessage(QStringLiteral("a\u0436b"));
    EXPECT_EQ(sockcomm::DecodeMessage(wire), QStringLiteral("a?b"));
    // Characters ICU would turn into its substitution byte, and a surrogate pair, each give one "?".
    const WireCodePage codePage;
    EXPECT_EQ(codePage.fromText(QStringLiteral("x\u4e2dy\U0001F600z")), QByteArray("x?y?z"));
}

TEST(sockcomm, OneCodePageCodesMessageAfterMessageWithoutCarryingAFailureOver)
{
    // The code page's tables are kept between messages (and shared by copies): a
    // message with a character outside the code page must not spoil the next one.
    const WireCodePage codePage;
    const WireCodePage copy = codePage;
    // The page member is a reference, so the cases really alternate between the two objects above;
    // a state left behind by one would reach the other through what they share.
    const struct {
        const WireCodePage& page;
        QString text;
        QByteArray expected;
        QString readBack;
    } cases[] = {
        {codePage, QStringLiteral("a\u0436b"), QByteArrayLiteral("a?b"), QStringLiteral("a?b")},
        {copy, QStringLiteral("\u00e9t\u00e9"), bytes({0xE9, 't', 0xE9}), QStringLiteral("\u00e9t\u00e9")},
        {codePage, QStringLiteral("\u4e2dx"), QByteArrayLiteral("?x"), QStringLiteral("?x")},
        {copy, QStringLiteral("plain"), QByteArrayLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.page.fromText(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(c.page.toText(c.expected), c.readBack) << c.text.toStdString();
    }
    EXPECT_EQ(copy.toText(bytes({0x80, 0x41})), QStringLiteral("\u20acA"));
    const WireCodePage cyrillic(QStringLiteral("ISO-8859-5"));
    // The replacement depends on the page: here the Cyrillic letter has its own byte, 0xD6, and it
    // is the e-acute that becomes "?".
    EXPECT_EQ(cyrillic.fromText(QStringLiteral("\u0436\u00e9")), bytes({0xD6, '?'}));
    EXPECT_EQ(cyrillic.toText(bytes({0xD6})), QStringLiteral("\u0436"));
}

TEST(sockcomm, UnknownCodePageFallsBackToWindows1252)
{
    EXPECT_EQ(WireCodePage(QStringLiteral("no-such-charset")).name(), QStringLiteral("windows-1252"));
    // A known name must not fall back as well: under windows-1252 this letter would give "?"
    // instead of 0xD6.
    EXPECT_EQ(WireCodePage(QStringLiteral("ISO-8859-5")).fromText(QStringLiteral("\u0436")), bytes({0xD6}));
}

struct SplitCase {
    QString text;
    // The last index of the table, which therefore has upperIndex + 1 entries; index 0 is not used
    // for a field.
    int upperIndex;
    bool complete;
    int count;
    QStringList fields; // fields 1..n as they are afterwards
    QString trimmed;
};

// The text is trimmed in place at its two ends only: "  7|  " becomes "7|", while "7 | x" keeps
// the spaces inside its fields. With twelve pieces and a last index of 10 the call returns false,
// fills 1 to 10 and sets the count to 11, one above the last index, so a caller has to look at the
// result before using the count as a bound.
TEST(sockcomm, SplitMessage)
{
    const SplitCase cases[] = {
        {QStringLiteral("0|a||b|"), 10, true, 5, {"0", "a", "", "b", ""}, QStringLiteral("0|a||b|")},
        {QStringLiteral("  7|  "), 10, true, 2, {"7", ""}, QStringLiteral("7|")},
        {QStringLiteral("7 | x"), 10, true, 2, {"7 ", " x"}, QStringLiteral("7 | x")},
        {QStringLiteral("whole"), 10, true, 1, {"whole"}, QStringLiteral("whole")},
        {QString(), 10, true, 1, {""}, QString()},
        {QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|12"), 10, false, 11,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|12")},
    };
    for (const SplitCase& c : cases) {
        // The filler text tells an entry that was left alone from one that was set to an empty
        // field.
        std::vector<QString> table(c.upperIndex + 1, QStringLiteral("old"));
        QString text = c.text;
        int count = 0;
        EXPECT_EQ(sockcomm::SplitMessage(text, table, count), c.complete) << c.text.toStdString();
        EXPECT_EQ(count, c.count) << c.text.toStdString();
        EXPECT_EQ(text, c.trimmed);
        EXPECT_EQ(table[0], QStringLiteral("old")) << "index 0 is never touched";
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(table[i + 1], c.fields[i]) << c.text.toStdString() << " field " << i + 1;
        for (int i = c.fields.size() + 1; i <= c.upperIndex; ++i)
            EXPECT_EQ(table[i], QStringLiteral("old")) << "fields above the count keep their value";
    }
}

} // namespace
} // namespace ov
