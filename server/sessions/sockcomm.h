#pragma once

#include "server/sessions/WireCodePage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The text routines of the workstation link: scrambling, unscrambling and
// splitting of "|"-separated messages. The same scheme serves both directions.
namespace ov::sockcomm {

inline constexpr QChar Separator = u'|';

// The key byte with which the server scrambles what it sends. Any value from 1
// to 128 keeps every product of a byte and the key within 16 bits; the
// receiver reads it from the first byte.
inline constexpr std::uint8_t ServerKey = 97;
inline constexpr std::uint8_t LargestKey = 128;

// Scrambling on bytes: the key byte, then for each byte c the two base-255
// digits of c * key, high digit first.
QByteArray scramble(const QByteArray& plain, std::uint8_t key = ServerKey);
// The plain bytes, or nullopt for input that no sender of the scheme makes:
// an empty message, a key byte of 0, a leftover byte after the pairs, or a
// pair that does not come back to one byte. Such a message is dropped.
std::optional<QByteArray> unscramble(const QByteArray& scrambled);

// The whole trip for a text: into the wire code page and scrambled.
QByteArray EncodeMessage(const QString& text, const WireCodePage& codePage = WireCodePage());
// Received bytes back to their text; nullopt when the message is malformed.
std::optional<QString> DecodeMessage(const QByteArray& received, const WireCodePage& codePage = WireCodePage());

// Splits text into fields[1..count]. The text is trimmed of surrounding spaces
// first and handed back trimmed; fields[0] and the fields above count are left
// as they were. The table's upper index is fields.size() - 1. Returns false
// when the text has more fields than the table holds: the table is then full
// and count is one past its upper index.
bool SplitMessage(QString& text, std::vector<QString>& fields, int& count);

} // namespace ov::sockcomm
