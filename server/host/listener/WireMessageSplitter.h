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
// carries every field its code has and ends with "|" is whole for the server:
// whatever could follow, it reads nothing more of it (holdingWhole()).
//
// Of the ways to read the bytes as messages that each open with a known code,
// the one with the fewest messages is taken, then the one with the fewest
// codes that clients do not send (the last pair of one message and the key of
// the next can read as a digit before the next one's code, as "45" before "5"),
// then one that ends with a whole message, then the one whose last message
// begins first. Until the code of the last message is complete, the one
// before it is kept back too: where the two meet may still change.
//
// Bytes that have no such reading are handed on as they came, as one message,
// which is what a connection did with every read before reads were split: a
// lone malformed message fares as it always did (the codec drops or reads
// it). So does a kept start of a message that the next bytes do not go on
// with, or that passes the bound.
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
    // Nothing more came: what was kept, as it came (whole messages one by one).
    std::vector<QByteArray> release();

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
    // A message that began at a place where the ones before it end, still readable.
    struct OpenMessage {
        qsizetype start;
        int key;
        Field field;
    };
    // The best reading of the bytes up to a place, and where its last message began.
    struct Reach {
        std::int32_t count = -1; // messages
        std::int32_t foreign = 0; // messages with a code that clients do not send
        std::int32_t from = -1;
        bool lastSettled = true; // the last message's code can no longer grow
        bool lastWhole = false; // the last message ends where the bytes end and is whole
        bool betterThan(const Reach& other) const;
    };
    struct Reading {
        std::vector<qsizetype> starts; // of each message, then the end of the bytes
        bool lastSettled = true;
        bool lastWhole = false;
    };

    void takeSlice(const QByteArray& slice, std::vector<QByteArray>& out);
    void feed(const QByteArray& more);
    void feedByte(char byte);
    void offer(qsizetype end, const Reach& reach);
    // The reading that ends with this message; unless another message
    // follows it, its code may still grow by a digit.
    Reach extended(const OpenMessage& open, bool followed) const;
    std::optional<Reading> bestReading() const;
    std::vector<qsizetype> startsBefore(qsizetype end) const;
    // The messages before `kept`, each as it came.
    void handOnUpTo(const Reading& reading, std::size_t kept, std::vector<QByteArray>& out) const;
    void commit(const Reading& reading, std::vector<QByteArray>& out);
    void reset();

    static bool advance(Field& field, int plain);
    static void advanceFields(Field& field, int plain);
    static bool completes(const Field& field);
    static bool carriesEveryField(const Field& field);
    static bool mayFollow(const Field& field, int key, int high);

    QByteArray bytes_; // kept back and not yet handed on, from a message's start
    std::vector<Reach> reach_; // at each place of bytes_, and one past the end
    Reach endReach_; // the best reading whose last message ends where the bytes end
    std::vector<OpenMessage> open_;
};

} // namespace ov
