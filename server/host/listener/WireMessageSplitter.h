#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace ov {

// Finds the workstation messages in what one connection reads. The wire has
// no delimiter, and TCP joins and cuts sends as it likes. A message is a key
// byte (1 to 128), then two bytes for each plain byte that together make a
// multiple of the key, and its plain text opens with a command code. So where
// one message ends shows only by what follows: the next message's key, or a
// pair cut in two (the rest is still to come). A message that ends exactly
// where the read ends may be whole or may go on in the next read; it is kept
// back until more comes or its holder gives up waiting (release()). One that
// ends with the "|" after the last field the server reads of its code (the
// table of ClientMessageFields) is whole for the server: whatever could
// follow, it reads nothing more of it (holdingWhole()).
//
// Of the ways to read the bytes as messages that each open with a known code,
// the one with the fewest messages is taken, then the one with the fewest
// codes that clients do not send (the last pair of one message and the key of
// the next can read as a digit before the next one's code, as "45" before "5"),
// then the one that takes less as the rest of a released message (below),
// then one that ends with a whole message, then the one whose last message
// begins first. Until the code of the last message is complete, the one
// before it is kept back too: where the two meet may still change.
//
// A hello (code 5) is taken only whole: one that ends inside its name (the
// "|" after the name has not come) is never handed on as it stands, since the
// name cut short may be another station's ("PC01" of "PC012"). It is kept
// until the rest comes or the next message shows where it ends; released or
// given up, it is dropped as a hello that never came (holdingCutHello()).
//
// A message handed on before more of it came (whole for the server, or its
// wait ended) may still go on: the next bytes may open with its rest, which
// the server has no use for and drops, and the next message is found after
// it instead of being read as part of that rest.
//
// Bytes that have no such reading are handed on as they came, as one message,
// which is what a connection did with every read before reads were split: a
// lone malformed message fares as it always did (the codec drops or reads
// it). So does a kept start of a message that the next bytes do not go on
// with, or that passes the bound.
//
// What is kept costs memory in proportion to it: the bytes, the messages
// still readable (a bounded number), and a link for each message of a reading.
class WireMessageSplitter {
public:
    // No message of a client comes near this; bytes kept back never pass it.
    static constexpr qsizetype LargestMessageBytes = 128 * 1024;
    // A read is looked at in parts of at most this size.
    static constexpr qsizetype SliceBytes = 64 * 1024;

    WireMessageSplitter();

    // Takes what one read brought: the messages it completes, in order, each
    // exactly as it came on the wire.
    std::vector<QByteArray> take(const QByteArray& read);
    // True while bytes are kept back: a message that may go on, or the start of one.
    bool holding() const { return !bytes_.isEmpty(); }
    // True while what is kept ends with a whole message, and nothing after it
    // is open: there is nothing to wait for.
    bool holdingWhole() const;
    // True while what is kept ends inside a hello's name: its holder waits
    // for the rest as long as it waits for a hello.
    bool holdingCutHello() const;
    // Nothing more came: what was kept, as it came (whole messages one by
    // one), without a hello cut inside its name.
    std::vector<QByteArray> release();
    // The memory that what is kept back takes, its bookkeeping included.
    std::size_t memoryHeld() const;

private:
    // Where the plain text of an open message stands in its first field.
    enum class FieldState : std::uint8_t { Lead, Digits, Trail, Rest };
    // Of a list of windows: no digit of its count yet, or a count that is no plain number.
    static constexpr std::int16_t NoCountYet = -2;
    static constexpr std::int16_t NoCount = -1;
    struct Field {
        FieldState state = FieldState::Lead;
        std::uint8_t length = 0;
        // Once the code is complete: the fields ended by a "|" so far (saturating
        // past what the server reads), and whether the text ends with that "|".
        std::uint8_t ended = 0;
        bool atFieldEnd = false;
        std::int16_t listed = NoCountYet; // field 2 of a list of windows, as far as it came
        int code = 0;
    };
    // The best reading of the bytes up to a place.
    struct Reach {
        std::int32_t count = -1; // messages
        std::int32_t foreign = 0; // messages with a code that clients do not send
        std::int32_t skipped = 0; // bytes first taken as the rest of the message released before
        std::int32_t from = -1; // where the last message began
        std::int32_t before = -1; // the link to the messages before the last
        bool lastSettled = true; // the last message's code can no longer grow
        bool lastWhole = false; // the last message ends where the bytes end and is whole
        bool betterThan(const Reach& other) const;
    };
    // One message of a reading: where it began, and the link to the ones before it.
    struct Link {
        std::int32_t start;
        std::int32_t before;
    };
    // A message that began at a place where a reading ends, still readable.
    struct OpenMessage {
        std::int32_t start; // RestOfReleased: the rest of the message released before
        int key;
        Field field;
        Reach base; // the reading of the bytes before it
        std::int32_t link = -1; // made once a reading goes through it
    };
    static constexpr std::int32_t RestOfReleased = -1;
    // The message handed on last, as it stood: what follows may be its rest.
    struct Released {
        int key;
        Field field;
    };
    struct Reading {
        std::vector<qsizetype> starts; // of each message, then the end of the bytes
        bool lastSettled = true;
        bool lastWhole = false;
        std::size_t messages() const { return starts.size() - 1; }
    };

    void takeSlice(const QByteArray& slice, std::vector<QByteArray>& out);
    void feed(const QByteArray& more);
    void feedByte(char byte);
    // The reading that ends with this message at `end`; unless another
    // message follows it, its code may still grow by a digit.
    Reach through(OpenMessage& open, qsizetype end, bool followed);
    Reach summary(const OpenMessage& open, qsizetype end, bool followed) const;
    std::int32_t linkOf(OpenMessage& open);
    std::optional<Reading> bestReading(bool restMayBeCut = true) const;
    const OpenMessage* restOfReleased() const;
    // The last message of the reading, as it stands; null when there is none.
    const OpenMessage* lastOf(const Reading& reading) const;
    bool endsInsideHelloName(const Reading& reading) const;
    std::vector<qsizetype> startsOf(const Reach& reach) const;
    // The messages before `kept`, each as it came.
    void handOnUpTo(const Reading& reading, std::size_t kept, std::vector<QByteArray>& out) const;
    void commit(const Reading& reading, std::vector<QByteArray>& out);
    // The reading opens with the rest of the released message: that is dropped.
    void dropRest(const Reading& reading, std::vector<QByteArray>& out);
    void restart(const QByteArray& kept);
    void reset();

    static bool advance(Field& field, int plain);
    static void advanceFields(Field& field, int plain);
    static bool completes(const Field& field);
    static bool carriesEveryField(const Field& field);
    static bool insideHelloName(const Field& field);
    static bool mayFollow(const Field& field, int key, int high);

    QByteArray bytes_; // kept back and not yet handed on
    Reach here_; // the best reading of all of bytes_ that ends where a message may begin
    Reach endReach_; // the best reading whose last message ends where the bytes end
    std::vector<OpenMessage> open_;
    std::vector<Link> links_;
    std::optional<Released> released_;
};

} // namespace ov
