#include "server/host/listener/WireMessageSplitter.h"

#include "server/sessions/OVWorkstation.h"
#include "server/sessions/sockcomm.h"
#include "server/sessions/wsCommands.h"

#include <algorithm>
#include <limits>

namespace ov {

namespace {

constexpr int DigitBase = 255;
constexpr int LargestPlain = 255;
// A first field longer than this (spaces around the code included) is no code.
constexpr int LongestFirstField = 8;
// Readings followed at once; only bytes made to look like many messages inside
// each other come near it.
constexpr std::size_t MostOpenMessages = 64;

bool isCommandCode(int code)
{
    return code >= cmdAttributeTransver && code <= cmdNavigateComplete && code != 26 && code != 38 && code != 39;
}

// The codes of the messages a workstation client sends.
bool isClientCode(int code)
{
    switch (code) {
    case cmdLogonOnUser: case cmdLogoffUser: case cmdSendwsName: case cmdNewApp: case cmdGetRateGroups:
    case cmdChangePassword: case cmdGetDefaultUser: case cmdAppActivate: case cmdGetLanVersion:
    case cmdGetLangFont: case cmdPing: case cmdOrderRequest: case cmdGetAdProfile: case cmdOpenApps:
    case cmdNavigateComplete:
        return true;
    default:
        return false;
    }
}

// The last field the server reads of a message a client sends with this code;
// none where the fields are free, and for the list of windows, whose length
// its second field gives.
std::optional<int> lastFieldRead(int code)
{
    switch (code) {
    case cmdLogoffUser: case cmdGetDefaultUser: case cmdGetAdProfile:
        return 1;
    case cmdChangePassword: case cmdNavigateComplete:
        return 2;
    case cmdSendwsName: case cmdNewApp:
        return 5;
    case cmdLogonOnUser: case cmdAppActivate:
        return 6;
    case cmdOrderRequest:
        return 8;
    default:
        return std::nullopt;
    }
}

// The list of windows: its count, then a handle, a description and a title for each.
constexpr int CountField = 2;
constexpr int FieldsPerWindow = 3;
// A count past this lists more fields than the server's table holds.
constexpr int LargestCount = 1000;

bool isKey(int byte)
{
    return byte >= 1 && byte <= sockcomm::LargestKey;
}

// The plain byte of a pair, or -1 when no sender of the scheme writes that pair.
int plainOf(int high, int low, int key)
{
    if (low >= DigitBase)
        return -1;
    const int product = high * DigitBase + low;
    if (product % key != 0 || product / key > LargestPlain)
        return -1;
    return product / key;
}

} // namespace

WireMessageSplitter::WireMessageSplitter()
{
    reset();
}

bool WireMessageSplitter::advance(Field& field, int plain)
{
    if (field.state == FieldState::Rest) {
        advanceFields(field, plain);
        return true;
    }
    const bool digit = plain >= '0' && plain <= '9';
    if (plain == '|') {
        if (field.state == FieldState::Lead || !isCommandCode(field.code))
            return false;
        field.state = FieldState::Rest;
        field.ended = 1;
        field.atFieldEnd = true;
        return true;
    }
    if (++field.length > LongestFirstField)
        return false;
    switch (field.state) {
    case FieldState::Lead:
        if (plain == ' ')
            return true;
        if (!digit)
            return false;
        field.state = FieldState::Digits;
        field.code = plain - '0';
        return true;
    case FieldState::Digits:
        if (plain == ' ') {
            field.state = FieldState::Trail;
            return true;
        }
        if (!digit || field.code >= 100)
            return false;
        field.code = field.code * 10 + (plain - '0');
        return field.code < 1000;
    case FieldState::Trail:
        return plain == ' ';
    case FieldState::Rest:
        break;
    }
    return true;
}

void WireMessageSplitter::advanceFields(Field& field, int plain)
{
    const bool separator = plain == '|';
    if (field.code == cmdOpenApps && field.ended == CountField - 1) {
        const bool digit = plain >= '0' && plain <= '9';
        if (digit && field.listed != NoCount) {
            const int before = field.listed == NoCountYet ? 0 : field.listed;
            field.listed = static_cast<std::int16_t>(std::min(LargestCount, before * 10 + (plain - '0')));
        } else if (!digit && (!separator || field.listed == NoCountYet))
            field.listed = NoCount; // no plain count: where the list ends does not show
    }
    field.atFieldEnd = separator;
    if (separator && field.ended < std::numeric_limits<std::uint8_t>::max())
        ++field.ended;
}

// Whether the text ends with the "|" that closes the last field the server
// reads of it: what comes after that changes nothing it does.
bool WireMessageSplitter::carriesEveryField(const Field& field)
{
    if (field.state != FieldState::Rest || !field.atFieldEnd)
        return false;
    if (field.code == cmdOpenApps) {
        if (field.ended < CountField || field.listed < 0)
            return false;
        return field.ended >= std::min(CountField + FieldsPerWindow * field.listed, OVWorkstation::FieldTableUpper);
    }
    const auto last = lastFieldRead(field.code);
    return last && field.ended >= *last;
}

bool WireMessageSplitter::completes(const Field& field)
{
    return field.state == FieldState::Rest
           || (field.state != FieldState::Lead && isCommandCode(field.code));
}

// Whether a high digit cut off at the end can begin a pair the message may go on with.
bool WireMessageSplitter::mayFollow(const Field& field, int key, int high)
{
    if (field.state == FieldState::Rest)
        return high <= key;
    for (const int plain : {int(' '), int('|'), int('0'), int('1'), int('2'), int('3'), int('4'), int('5'),
                            int('6'), int('7'), int('8'), int('9')}) {
        Field next = field;
        if (plain * key / DigitBase == high && advance(next, plain))
            return true;
    }
    return false;
}

std::vector<QByteArray> WireMessageSplitter::take(const QByteArray& read)
{
    std::vector<QByteArray> out;
    for (qsizetype at = 0; at < read.size(); at += SliceBytes)
        takeSlice(read.mid(at, SliceBytes), out);
    return out;
}

void WireMessageSplitter::takeSlice(const QByteArray& slice, std::vector<QByteArray>& out)
{
    const qsizetype kept = bytes_.size();
    feed(slice);
    if (const auto reading = bestReading()) {
        commit(*reading, out);
        return;
    }
    if (kept > 0) {
        // The new bytes do not go on with what was kept: that stands alone.
        out.push_back(bytes_.left(kept));
        reset();
        feed(slice);
        if (const auto reading = bestReading()) {
            commit(*reading, out);
            return;
        }
    }
    reset();
    out.push_back(slice);
}

void WireMessageSplitter::feed(const QByteArray& more)
{
    for (const char byte : more)
        feedByte(byte);
}

void WireMessageSplitter::feedByte(char byte)
{
    const qsizetype at = bytes_.size();
    bytes_.append(byte);
    reach_.push_back(Reach{});
    endReach_ = Reach{};
    const int value = static_cast<std::uint8_t>(byte);
    if (reach_[static_cast<std::size_t>(at)].count >= 0 && isKey(value) && open_.size() < MostOpenMessages)
        open_.push_back(OpenMessage{at, value, Field{}});
    for (OpenMessage& open : open_) {
        const qsizetype length = at - open.start;
        if (length == 0 || length % 2 != 0)
            continue;
        const int plain = plainOf(static_cast<std::uint8_t>(bytes_[at - 1]), value, open.key);
        if (plain < 0 || !advance(open.field, plain)) {
            open.key = 0; // no longer readable
            continue;
        }
        if (completes(open.field)) {
            offer(at + 1, extended(open, true));
            Reach last = extended(open, false);
            last.lastWhole = carriesEveryField(open.field);
            if (last.betterThan(endReach_))
                endReach_ = last;
        }
    }
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const OpenMessage& o) { return o.key == 0; }),
                open_.end());
}

bool WireMessageSplitter::Reach::betterThan(const Reach& other) const
{
    if (other.count < 0)
        return count >= 0;
    if (count != other.count)
        return count < other.count;
    if (foreign != other.foreign)
        return foreign < other.foreign;
    return from < other.from;
}

WireMessageSplitter::Reach WireMessageSplitter::extended(const OpenMessage& open, bool followed) const
{
    const Reach& before = reach_[static_cast<std::size_t>(open.start)];
    // The code of the last message may still grow by a digit.
    const FieldState state = open.field.state;
    const bool settled = state == FieldState::Rest || state == FieldState::Trail || (followed && state == FieldState::Digits);
    const bool foreign = settled && !isClientCode(open.field.code);
    return Reach{before.count + 1, before.foreign + (foreign ? 1 : 0), static_cast<std::int32_t>(open.start), settled};
}

void WireMessageSplitter::offer(qsizetype end, const Reach& reach)
{
    Reach& best = reach_[static_cast<std::size_t>(end)];
    if (reach.betterThan(best))
        best = reach;
}

std::vector<qsizetype> WireMessageSplitter::startsBefore(qsizetype end) const
{
    std::vector<qsizetype> starts;
    for (qsizetype at = end; at > 0; at = reach_[static_cast<std::size_t>(at)].from)
        starts.push_back(reach_[static_cast<std::size_t>(at)].from);
    std::reverse(starts.begin(), starts.end());
    return starts;
}

std::optional<WireMessageSplitter::Reading> WireMessageSplitter::bestReading() const
{
    const qsizetype end = bytes_.size();
    if (end == 0)
        return std::nullopt;
    std::optional<Reach> tail;
    const int cut = static_cast<std::uint8_t>(bytes_[end - 1]);
    for (const OpenMessage& open : open_) {
        // Only the key has come, or the high digit of the next pair.
        const qsizetype length = end - open.start;
        if (length != 1 && (length % 2 != 0 || !mayFollow(open.field, open.key, cut)))
            continue;
        const Reach reach = extended(open, false);
        if (!tail || reach.betterThan(*tail))
            tail = reach;
    }
    const Reach& whole = endReach_;
    Reading reading;
    const Reach* last = whole.count >= 0 && (!tail || !tail->betterThan(whole)) ? &whole : tail ? &*tail : nullptr;
    if (!last)
        return std::nullopt;
    reading.starts = startsBefore(last->from);
    reading.starts.push_back(last->from);
    reading.lastSettled = last->lastSettled;
    reading.lastWhole = last == &whole && whole.lastWhole;
    reading.starts.push_back(end);
    return reading;
}

void WireMessageSplitter::handOnUpTo(const Reading& reading, std::size_t kept, std::vector<QByteArray>& out) const
{
    for (std::size_t i = 0; i < kept; ++i)
        out.push_back(bytes_.mid(reading.starts[i], reading.starts[i + 1] - reading.starts[i]));
}

void WireMessageSplitter::commit(const Reading& reading, std::vector<QByteArray>& out)
{
    const std::size_t messages = reading.starts.size() - 1;
    const std::size_t keptFrom = reading.lastSettled || messages < 2 ? messages - 1 : messages - 2;
    handOnUpTo(reading, keptFrom, out);
    const qsizetype lastStart = reading.starts[keptFrom];
    if (lastStart > 0) {
        // What is kept is read again from its own start.
        const QByteArray kept = bytes_.mid(lastStart);
        reset();
        feed(kept);
    }
    if (bytes_.size() > LargestMessageBytes) {
        out.push_back(bytes_);
        reset();
    }
}

bool WireMessageSplitter::holdingWhole() const
{
    const auto reading = bestReading();
    return reading && reading->lastWhole;
}

std::vector<QByteArray> WireMessageSplitter::release()
{
    std::vector<QByteArray> out;
    if (const auto reading = bestReading())
        handOnUpTo(*reading, reading->starts.size() - 1, out);
    else if (!bytes_.isEmpty())
        out.push_back(bytes_);
    reset();
    return out;
}

void WireMessageSplitter::reset()
{
    bytes_.clear();
    reach_.assign(1, Reach{0, 0, -1, true});
    endReach_ = Reach{};
    if (reach_.capacity() > static_cast<std::size_t>(SliceBytes))
        std::vector<Reach>(reach_).swap(reach_);
    open_.clear();
}

} // namespace ov
