#include "server/host/listener/WireMessageSplitter.h"
#include "server/sessions/ClientMessageFields.h"
#include "server/sessions/WireMessage.h"
#include "server/sessions/sockcomm.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace ov {
namespace {

QByteArray wire(const char* plain, std::uint8_t key)
{
    return sockcomm::scramble(QByteArray(plain), key);
}

// Everything handed on for the reads, in order, then what the end of the wait gives.
struct Outcome {
    std::vector<QByteArray> handedOn;
    std::vector<QByteArray> released;
    bool operator==(const Outcome&) const = default;
};

Outcome split(const std::vector<QByteArray>& reads)
{
    WireMessageSplitter splitter;
    Outcome outcome;
    for (const QByteArray& read : reads)
        for (QByteArray& message : splitter.take(read))
            outcome.handedOn.push_back(std::move(message));
    outcome.released = splitter.release();
    EXPECT_FALSE(splitter.holding());
    return outcome;
}

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "handed on:";
    for (const QByteArray& m : o.handedOn)
        *os << " [" << m.toHex().toStdString() << "]";
    *os << " released:";
    for (const QByteArray& m : o.released)
        *os << " [" << m.toHex().toStdString() << "]";
}

const QByteArray Hello = wire("5|CAFE-PC-0001|CAFE-PC-0001-PC|127.0.0.1|Linux", 23);
const QByteArray Ping = wire("25|", 61);
const QByteArray Logoff = wire("2", 1);
// Key 51 divides 255, so the next message's key 5 and its first high digit 0
// make a pair that this one could go on with (a 25): only the known code of
// the next message shows where this one ends.
const QByteArray EndsBeforeASmallerKey = wire("18|", 51);
const QByteArray OpensWithZero = wire("0|x", 5);
// The last pair of the first, 232 under key 11, is (10, 2); with the key 10 of
// the next it reads as a "4" before the next one's "5|": "45|PC01|".
const QByteArray EndsWithTheNextKey = sockcomm::scramble(QByteArray("25|\xe8"), 11);
const QByteArray HelloUnderKeyTen = wire("5|PC01|", 10);
// The other way round: the key 25 and the "4" of the next, (5, 25), make 220
// under key 29, and what is left reads as "7|x".
const QByteArray EndsBeforeAFour = wire("25|x", 29);
const QByteArray OpensWithFour = wire("47|x", 25);

TEST(WireMessageSplitter, SplitsJoinedMessagesAndJoinsCutOnes)
{
    const struct {
        const char* name;
        std::vector<QByteArray> reads;
        Outcome expected;
    } cases[] = {
        {"a lone message waits for more, then goes out as it came", {Hello}, {{}, {Hello}}},
        {"two in one read: the first at once", {Hello + Ping}, {{Hello}, {Ping}}},
        {"three with different keys; the last may still grow by a digit, so the one before waits too",
         {Ping + Hello + Logoff}, {{Ping}, {Hello, Logoff}}},
        {"cut inside a pair", {Hello.left(30), Hello.mid(30)}, {{}, {Hello}}},
        {"cut at the end of a pair", {Hello.left(31), Hello.mid(31)}, {{}, {Hello}}},
        {"cut after the key", {Ping.left(1), Ping.mid(1) + Hello}, {{Ping}, {Hello}}},
        {"the rest of one and the start of the next", {Ping + Hello.left(9), Hello.mid(9) + Ping.left(2),
                                                       Ping.mid(2)},
         {{Ping, Hello}, {Ping}}},
        {"a pair the first could go on with is the start of the next",
         {EndsBeforeASmallerKey + OpensWithZero}, {{EndsBeforeASmallerKey}, {OpensWithZero}}},
        {"a digit more before the next code: a code clients do not send loses",
         {EndsWithTheNextKey + HelloUnderKeyTen}, {{EndsWithTheNextKey}, {HelloUnderKeyTen}}},
        {"a digit fewer in the next code: a code clients do not send loses",
         {EndsBeforeAFour + OpensWithFour}, {{EndsBeforeAFour}, {OpensWithFour}}},
        {"the same, cut where the code is not yet complete",
         {EndsBeforeAFour + OpensWithFour.left(3), OpensWithFour.mid(3)}, {{EndsBeforeAFour}, {OpensWithFour}}},
        {"the same, the next cut after its first pair",
         {EndsBeforeASmallerKey + OpensWithZero.left(3), OpensWithZero.mid(3)},
         {{EndsBeforeASmallerKey}, {OpensWithZero}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.reads), c.expected);
    }
}

// A message that carries every field its code has and ends with "|" is whole
// for the server: its holder hands it on without waiting for more. One that
// may go on (its last field not closed, fields that are free, a list whose
// length does not show) is not.
TEST(WireMessageSplitter, KnowsWhenWhatItKeepsIsAWholeMessage)
{
    const QByteArray passwordChange = wire("14|secret|", 29);
    const QByteArray defaultUser = wire("18|", 23);
    const struct {
        const char* name;
        std::vector<QByteArray> reads;
        bool whole;
    } cases[] = {
        {"a request without fields", {defaultUser}, true},
        {"the same without its closing |", {wire("18", 23)}, false},
        {"a password change", {passwordChange}, true},
        {"the same with its field still open", {wire("14|secret", 29)}, false},
        {"the same in two reads, cut inside a pair", {passwordChange.left(8), passwordChange.mid(8)}, true},
        {"the same cut after its code: the field has not come", {passwordChange.left(7)}, false},
        {"a hello whose last field is closed", {wire("5|PC01|PC01-PC|127.0.0.1|Linux|", 61)}, true},
        {"a hello whose last field is open", {Hello}, false},
        {"a logon request with an empty field", {wire("1|C001|pw|60||10|", 3)}, true},
        {"an order request short of its rate", {wire("30|1|7|Coffee|cup|0|1|", 40)}, false},
        {"a list of two windows", {wire("37|2|1001|Browser|Start|1002|Editor|notes.txt|", 7)}, true},
        {"the same, one window short", {wire("37|2|1001|Browser|Start|", 7)}, false},
        {"a list of none", {wire("37|0|", 11)}, true},
        {"a list whose count is no number", {wire("37|two|", 11)}, false},
        {"a ping: its fields are free", {Ping}, false},
        {"a code that clients do not send", {wire("17|Guest|", 23)}, false},
        {"more fields than the server reads", {wire("18|x|", 23)}, true},
        {"whole, after another message in the same read", {Ping + defaultUser}, true},
        {"whole, then the key of the next", {defaultUser + "x"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireMessageSplitter splitter;
        QByteArray sent;
        QByteArray handedOn;
        for (const QByteArray& read : c.reads) {
            sent += read;
            for (const QByteArray& message : splitter.take(read))
                handedOn += message;
        }
        EXPECT_EQ(splitter.holdingWhole(), c.whole);
        if (!c.whole)
            continue;
        const std::vector<QByteArray> released = splitter.release();
        ASSERT_EQ(released.size(), 1u) << "the whole message, by itself";
        EXPECT_EQ((handedOn + released.front()).toHex(), sent.toHex());
    }
}

// What holds no message that opens with a known code is handed on as it came,
// as one message, as every read was before (the codec then drops it or reads
// what it can); so is the start of a message that nothing goes on with.
TEST(WireMessageSplitter, HandsOnWhatHoldsNoMessageAsItCame)
{
    const QByteArray unknownCode = wire("26|x", 23);
    const QByteArray roundedPair = QByteArray("\x17\x04\x55\x00\x01", 5); // 1109 and 1 are no multiples of 23
    const QByteArray keyAboveTheRange = wire("5|PC01", 200);
    // Cut inside a pair past the hello's name (a hello cut inside its name is never handed on).
    const QByteArray cutAfterTheName = Hello.left(40);
    const struct {
        const char* name;
        std::vector<QByteArray> reads;
        Outcome expected;
    } cases[] = {
        {"text that is no message", {"first"}, {{"first"}, {}}},
        {"an even number of bytes", {"second"}, {{"second"}, {}}},
        {"a lone key: kept, as it may begin a message", {"a"}, {{}, {"a"}}},
        {"a code that is none of the commands", {unknownCode}, {{unknownCode}, {}}},
        {"pairs that are no multiples of the key", {roundedPair}, {{roundedPair}, {}}},
        {"a key above 128", {keyAboveTheRange}, {{keyAboveTheRange}, {}}},
        {"a message and a byte that is no key", {Ping + "\xc8"}, {{Ping + "\xc8"}, {}}},
        {"a message and a byte that is a key: the start of the next", {Ping + "x"}, {{}, {Ping, "x"}}},
        {"a pair cut off and nothing after it", {cutAfterTheName}, {{}, {cutAfterTheName}}},
        {"a message then garbage: the message, then the garbage as it came", {Ping, "first"},
         {{Ping, "first"}, {}}},
        {"the start of a message, then garbage", {cutAfterTheName, QByteArray("\x00\x00", 2)},
         {{cutAfterTheName, QByteArray("\x00\x00", 2)}, {}}},
        {"the start of a message, then another", {cutAfterTheName, Ping},
         {{cutAfterTheName}, {Ping}}},
        {"garbage, then a message", {QByteArray("\x00\x00\x00", 3), Ping}, {{QByteArray("\x00\x00\x00", 3)}, {Ping}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.reads), c.expected);
    }
}

TEST(WireMessageSplitter, KeepsNothingPastTheBound)
{
    QByteArray plain = "37|1|";
    plain += QByteArray(WireMessageSplitter::LargestMessageBytes / 2, 'w');
    const QByteArray large = sockcomm::scramble(plain, 23);

    WireMessageSplitter whole;
    EXPECT_EQ(whole.take(large), std::vector<QByteArray>{large}) << "too long to keep back: handed on at once";
    EXPECT_FALSE(whole.holding());

    WireMessageSplitter cut;
    const QByteArray start = large.left(WireMessageSplitter::LargestMessageBytes + 2);
    EXPECT_EQ(cut.take(start), std::vector<QByteArray>{start}) << "the start of one past the bound goes on as it came";
    EXPECT_FALSE(cut.holding());
}

// What the server reads of the messages handed on, in order: of each, its
// fields up to the last one the server reads of its code, joined by "|".
std::vector<std::string> readByTheServer(const std::vector<QByteArray>& messages)
{
    std::vector<std::string> read;
    for (const QByteArray& bytes : messages) {
        const std::optional<QString> text = sockcomm::DecodeMessage(bytes);
        if (!text) {
            read.push_back("(dropped)");
            continue;
        }
        const WireMessage message(*text);
        const int code = message.fields[1].trimmed().toInt();
        const int count = std::min(message.count, WireMessage::FieldTableUpper);
        int last = ClientMessageFields::lastFieldRead(code).value_or(count);
        if (code == cmdOpenApps)
            last = ClientMessageFields::OpenWindows::lastRead(message.fields[2].toInt());
        QStringList fields;
        for (int i = 1; i <= std::min(last, count); ++i)
            fields.push_back(message.fields[static_cast<std::size_t>(i)]);
        read.push_back(fields.join(u'|').toStdString());
    }
    return read;
}

// Each read as a connection takes it: what the splitter completes, and a
// whole message it keeps at once; then the wait for more ends.
std::vector<QByteArray> readAsAConnection(const std::vector<QByteArray>& reads)
{
    WireMessageSplitter splitter;
    std::vector<QByteArray> handedOn;
    const auto add = [&handedOn](std::vector<QByteArray> messages) {
        for (QByteArray& message : messages)
            handedOn.push_back(std::move(message));
    };
    for (const QByteArray& read : reads) {
        add(splitter.take(read));
        if (splitter.holdingWhole())
            add(splitter.release());
    }
    add(splitter.release());
    return handedOn;
}

QByteArray windowList(int windows)
{
    QByteArray plain = "37|" + QByteArray::number(windows) + '|';
    for (int i = 1; i <= windows; ++i)
        plain += QByteArray::number(1000 + i) + "|Window " + QByteArray::number(i) + "|Title of window " +
                 QByteArray::number(i) + '|';
    return plain;
}

// Messages that carry more fields than the server reads of their code are
// whole, for the server, before their end: wherever the network cuts them,
// what follows them is read as the server reads it uncut.
TEST(WireMessageSplitter, NoMessageIsLostOrJoinedWhereverTheNetworkCuts)
{
    struct Sent {
        QByteArray plain;
        std::uint8_t key;
    };
    const struct {
        const char* name;
        std::vector<Sent> messages;
    } streams[] = {
        {"a password change with a field more, then a request", {{"14|pw|x|", 29}, {"18|", 23}}},
        {"a logon request with two fields more, then the logoff", {{"1|C001|pw|60||10|x|y|", 3}, {"2|", 1}}},
        {"a hello with a field more, then a ping", {{"5|PC01|PC01-PC|127.0.0.1|Linux|build 7|", 61}, {"25|", 61}}},
        {"an order with a note, then a visited page",
         {{"30|1|7|Coffee|cup|0|1|2.5|note|", 40}, {"47|http://example.org/|", 9}}},
        {"40 windows, past the field table, then a request and the logoff",
         {{windowList(40), 7}, {"18|", 23}, {"2|", 128}}},
        {"33 windows, then the logoff", {{windowList(33), 128}, {"2|", 5}}},
        {"32 windows, all read, then the logoff", {{windowList(32), 101}, {"2|", 17}}},
        {"joined messages, each whole", {{"5|PC01|a|b|c|", 11}, {"18|", 51}, {"14|new|", 97}, {"36|", 5}, {"2|", 2}}},
        {"a message still open at the end, after one with more fields", {{"14|pw|x|", 29}, {"25|", 3}}},
    };
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.name);
        QByteArray bytes;
        for (const Sent& sent : stream.messages)
            bytes += sockcomm::scramble(sent.plain, sent.key);
        const std::vector<QByteArray> uncutMessages = readAsAConnection({bytes});
        const std::vector<std::string> uncut = readByTheServer(uncutMessages);
        ASSERT_EQ(uncut.size(), stream.messages.size());
        // Messages handed on as they came in the uncut reading are read alike without decoding them again.
        const auto readAlike = [&](const std::vector<QByteArray>& messages) {
            return messages == uncutMessages || readByTheServer(messages) == uncut;
        };
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            ASSERT_TRUE(readAlike(readAsAConnection({bytes.left(cut), bytes.mid(cut)}))) << "cut after byte " << cut;
        std::vector<QByteArray> bytesOneByOne;
        for (const char byte : bytes)
            bytesOneByOne.push_back(QByteArray(1, byte));
        EXPECT_TRUE(readAlike(readAsAConnection(bytesOneByOne))) << "every byte a read of its own";
    }
}

// A hello cut inside its name (the "|" after the name not yet come) is taken
// only whole: with the rest it goes on as sent; without it, it never goes on,
// so its name cut short never stands for another station ("PC01" of "PC012").
// The next message shows where it ends. Cut wherever the name allows, on the
// wire's pairs or inside one.
TEST(WireMessageSplitter, AHelloCutInsideItsNameIsTakenOnlyWhole)
{
    const QByteArray hello = wire("5|PC012|pc012-pc|127.0.0.1|Linux|", 23);
    // The key, "5" and "|" come first; the "|" after the name is plain byte 7.
    const qsizetype nameStart = 1 + 2 * 2;
    const qsizetype nameEnd = 1 + 2 * 7;
    for (qsizetype cut = nameStart; cut <= nameEnd + 1; ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        const QByteArray piece = hello.left(cut);
        const QByteArray rest = hello.mid(cut);
        WireMessageSplitter waiting;
        EXPECT_TRUE(waiting.take(piece).empty());
        EXPECT_TRUE(waiting.holdingCutHello());
        EXPECT_FALSE(waiting.holdingWhole());
        EXPECT_EQ(waiting.take(rest), std::vector<QByteArray>{});
        EXPECT_FALSE(waiting.holdingCutHello());
        EXPECT_TRUE(waiting.holdingWhole());
        EXPECT_EQ(waiting.release(), std::vector<QByteArray>{hello}) << "the hello as it was sent";

        EXPECT_EQ(split({piece}), Outcome{}) << "nothing more came: no hello came";
        EXPECT_EQ(split({piece, "first"}), (Outcome{{"first"}, {}})) << "what follows does not go on with it";
        if (cut % 2 == 1) {
            // Given up between two pairs: its rest, when it comes, is dropped.
            WireMessageSplitter givenUp;
            EXPECT_TRUE(givenUp.take(piece).empty());
            EXPECT_TRUE(givenUp.release().empty());
            EXPECT_TRUE(givenUp.take(rest + Ping).empty());
            EXPECT_EQ(givenUp.release(), std::vector<QByteArray>{Ping});
        }
    }
    // Its name closed, a hello goes on like any message that may still go on.
    const QByteArray named = hello.left(nameEnd + 2);
    EXPECT_EQ(split({named}), (Outcome{{}, {named}}));
    EXPECT_EQ(split({hello.left(3)}), (Outcome{{}, {hello.left(3)}})) << "the code alone";
    const QByteArray nameOnly = wire("5|PC01", 61);
    EXPECT_EQ(split({nameOnly + Ping}), (Outcome{{nameOnly}, {Ping}})) << "the next message ends the name";
}

// The rest of a message handed on as whole comes later, joined to the next
// message: it is dropped, and the next message goes on as it came.
TEST(WireMessageSplitter, TheRestOfAMessageHandedOnIsDropped)
{
    const QByteArray change = wire("14|pw|x|", 29);
    const QByteArray request = wire("18|", 23);
    const qsizetype whole = wire("14|pw|", 29).size();
    WireMessageSplitter splitter;
    EXPECT_TRUE(splitter.take(change.left(whole)).empty());
    ASSERT_TRUE(splitter.holdingWhole());
    EXPECT_EQ(splitter.release(), std::vector<QByteArray>{change.left(whole)});
    EXPECT_EQ(splitter.take(change.mid(whole) + request), std::vector<QByteArray>{});
    EXPECT_EQ(splitter.release(), std::vector<QByteArray>{request});
}

// An unfinished message is kept in memory proportional to it, whether it came
// in one read or in many.
TEST(WireMessageSplitter, KeepsAnUnfinishedMessageInMemoryProportionalToIt)
{
    std::mt19937 random(52);
    QByteArray freeText = "25|";
    while (freeText.size() < WireMessageSplitter::LargestMessageBytes / 2 - 100)
        freeText += static_cast<char>(random() % 256);
    QByteArray windows = windowList(3000).left(WireMessageSplitter::LargestMessageBytes / 2 - 100);
    const struct {
        const char* name;
        QByteArray message;
    } cases[] = {{"a list of windows", sockcomm::scramble(windows, 7)},
                 {"a ping of random bytes", sockcomm::scramble(freeText, 113)}};
    for (const auto& c : cases) {
        for (const qsizetype readSize : {c.message.size(), qsizetype{1448}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize));
            WireMessageSplitter splitter;
            for (qsizetype at = 0; at < c.message.size(); at += readSize)
                ASSERT_TRUE(splitter.take(c.message.mid(at, readSize)).empty());
            ASSERT_TRUE(splitter.holding());
            EXPECT_LE(splitter.memoryHeld(), 3 * static_cast<std::size_t>(c.message.size()));
            EXPECT_EQ(splitter.release(), std::vector<QByteArray>{c.message});
        }
    }
}

// Random messages of every known client code, each under a key of its own,
// written back to back and read in pieces of random size, come out whole and
// in order.
TEST(WireMessageSplitter, RandomMessagesReadInRandomPiecesComeOutInOrder)
{
    std::mt19937 random(20261215);
    const int codes[] = {1, 2, 5, 10, 11, 14, 18, 20, 23, 24, 25, 30, 36, 37, 47};
    std::vector<QByteArray> sent;
    QByteArray stream;
    for (int i = 0; i < 5000; ++i) {
        QByteArray plain = QByteArray::number(codes[random() % std::size(codes)]);
        if (random() % 8 != 0) {
            plain += '|';
            const int length = static_cast<int>(random() % 60);
            for (int j = 0; j < length; ++j)
                plain += static_cast<char>(random() % 256);
        }
        sent.push_back(sockcomm::scramble(plain, static_cast<std::uint8_t>(1 + random() % sockcomm::LargestKey)));
        stream += sent.back();
    }
    WireMessageSplitter splitter;
    std::vector<QByteArray> received;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype piece = 1 + static_cast<qsizetype>(random() % 300);
        for (QByteArray& message : splitter.take(stream.mid(at, piece)))
            received.push_back(std::move(message));
        at += piece;
    }
    for (QByteArray& message : splitter.release())
        received.push_back(std::move(message));
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(received[i].toHex(), sent[i].toHex()) << "message " << i;
}

} // namespace
} // namespace ov
