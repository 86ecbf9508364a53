#include "server/host/listener/WireMessageSplitter.h"

#include "server/sessions/ClientMessageFields.h"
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

// The list of windows: its count, then the windows.
using OpenWindows = ClientMessageFields::OpenWindows;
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
    if (field.code == cmdOpenApps && field.ended == OpenWindows::Count - 1) {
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
        if (field.ended < OpenWindows::Count || field.listed < 0)
            return false;
        return field.ended >= OpenWindows::lastRead(field.listed);
    }
    const auto last = ClientMessageFields::lastFieldRead(field.code);
    return last && field.ended >= *last;
}

// A hello that has not yet said which station it is: the "|" that closes
// its name has not come.
bool WireMessageSplitter::insideHelloName(const Field& field)
{
    return field.state == FieldState::Rest && field.code == cmdSendwsName
           && field.ended < ClientMessageFields::Hello::Workstation;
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
    // What is kept may be no more than the rest of a released message.
    const auto before = kept > 0 ? bestReading() : std::nullopt;
    const bool keptRestOnly = before && before->messages() == 0;
    const bool keptCutHello = before && endsInsideHelloName(*before);
    feed(slice);
    if (const auto reading = bestReading()) {
        commit(*reading, out);
        return;
    }
    if (kept > 0) {
        // The new bytes do not go on with what was kept: that stands alone,
        // unless it is a hello that never said its whole name.
        if (!keptRestOnly && !keptCutHello)
            out.push_back(bytes_.left(kept));
        released_.reset();
        reset();
        feed(slice);
        if (const auto reading = bestReading()) {
            commit(*reading, out);
            return;
        }
    }
    released_.reset();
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
    const int value = static_cast<std::uint8_t>(byte);
    if (here_.count >= 0 && isKey(value) && open_.size() < MostOpenMessages)
        open_.push_back(OpenMessage{static_cast<std::int32_t>(at), value, Field{}, here_});
    here_ = Reach{};
    endReach_ = Reach{};
    for (OpenMessage& open : open_) {
        const qsizetype length = at - open.start;
        if (length == 0 || length % 2 != 0)
            continue;
        const int plain = plainOf(static_cast<std::uint8_t>(bytes_[at - 1]), value, open.key);
        if (plain < 0 || !advance(open.field, plain)) {
            open.key = 0; // no longer readable
            continue;
        }
        if (open.start != RestOfReleased && !completes(open.field))
            continue;
        const Reach followed = through(open, at + 1, true);
        if (followed.betterThan(here_))
            here_ = followed;
        Reach last = through(open, at + 1, false);
        last.lastWhole = open.start != RestOfReleased && carriesEveryField(open.field);
        if (last.betterThan(endReach_))
            endReach_ = last;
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
    if (skipped != other.skipped)
        return skipped < other.skipped;
    return from < other.from;
}

WireMessageSplitter::Reach WireMessageSplitter::summary(const OpenMessage& open, qsizetype end, bool followed) const
{
    if (open.start == RestOfReleased)
        return Reach{0, 0, static_cast<std::int32_t>(end), -1, -1, true, false};
    // The code of the last message may still grow by a digit.
    const FieldState state = open.field.state;
    const bool settled = state == FieldState::Rest || state == FieldState::Trail || (followed && state == FieldState::Digits);
    const bool foreign = settled && !isClientCode(open.field.code);
    const Reach& before = open.base;
    return Reach{before.count + 1, before.foreign + (foreign ? 1 : 0), before.skipped, open.start, -1, settled, false};
}

WireMessageSplitter::Reach WireMessageSplitter::through(OpenMessage& open, qsizetype end, bool followed)
{
    Reach reach = summary(open, end, followed);
    if (open.start != RestOfReleased)
        reach.before = linkOf(open);
    return reach;
}

std::int32_t WireMessageSplitter::linkOf(OpenMessage& open)
{
    if (open.base.from < 0)
        return -1;
    if (open.link < 0) {
        links_.push_back(Link{open.base.from, open.base.before});
        open.link = static_cast<std::int32_t>(links_.size() - 1);
    }
    return open.link;
}

std::vector<qsizetype> WireMessageSplitter::startsOf(const Reach& reach) const
{
    std::vector<qsizetype> starts;
    if (reach.from < 0)
        return starts;
    starts.push_back(reach.from);
    for (std::int32_t link = reach.before; link >= 0; link = links_[static_cast<std::size_t>(link)].before)
        starts.push_back(links_[static_cast<std::size_t>(link)].start);
    std::reverse(starts.begin(), starts.end());
    return starts;
}

std::optional<WireMessageSplitter::Reading> WireMessageSplitter::bestReading(bool restMayBeCut) const
{
    const qsizetype end = bytes_.size();
    if (end == 0)
        return std::nullopt;
    const OpenMessage* tail = nullptr;
    Reach tailReach;
    const int cut = static_cast<std::uint8_t>(bytes_[end - 1]);
    for (const OpenMessage& open : open_) {
        // Only the key has come, or the high digit of the next pair.
        const qsizetype length = end - open.start;
        if (length != 1 && (length % 2 != 0 || !mayFollow(open.field, open.key, cut)))
            continue;
        if (open.start == RestOfReleased && !restMayBeCut)
            continue;
        const Reach reach = summary(open, end, false);
        if (!tail || reach.betterThan(tailReach)) {
            tail = &open;
            tailReach = reach;
        }
    }
    Reading reading;
    if (endReach_.count >= 0 && (!tail || !tailReach.betterThan(endReach_))) {
        reading.starts = startsOf(endReach_);
        reading.lastSettled = endReach_.lastSettled;
        reading.lastWhole = endReach_.lastWhole;
    } else if (tail) {
        reading.starts = startsOf(tail->base);
        if (tail->start != RestOfReleased)
            reading.starts.push_back(tail->start);
        reading.lastSettled = tailReach.lastSettled;
    } else {
        return std::nullopt;
    }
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
    const std::size_t messages = reading.messages();
    if (messages == 0 || reading.starts.front() > 0) {
        dropRest(reading, out);
        return;
    }
    const std::size_t keptFrom = reading.lastSettled || messages < 2 ? messages - 1 : messages - 2;
    handOnUpTo(reading, keptFrom, out);
    const qsizetype lastStart = reading.starts[keptFrom];
    if (lastStart > 0) {
        // What is kept is read again from its own start; the released message has ended.
        released_.reset();
        restart(bytes_.mid(lastStart));
    }
    if (bytes_.size() > LargestMessageBytes) {
        out.push_back(bytes_);
        released_.reset();
        reset();
    }
}

void WireMessageSplitter::dropRest(const Reading& reading, std::vector<QByteArray>& out)
{
    if (reading.messages() > 0) {
        // The released message ended where the first of these begins.
        released_.reset();
        restart(bytes_.mid(reading.starts.front()));
        if (const auto after = bestReading()) {
            commit(*after, out);
            return;
        }
        out.push_back(bytes_);
        reset();
        return;
    }
    // All of it may go on with the released message. It is kept, so that a
    // message it turns out to be the start of is not lost, up to the bound.
    if (bytes_.size() <= LargestMessageBytes)
        return;
    released_->field = restOfReleased()->field;
    restart(bytes_.mid(bytes_.size() - bytes_.size() % 2));
}

const WireMessageSplitter::OpenMessage* WireMessageSplitter::restOfReleased() const
{
    const auto rest = std::find_if(open_.begin(), open_.end(),
                                   [](const OpenMessage& o) { return o.start == RestOfReleased; });
    return rest == open_.end() ? nullptr : &*rest;
}

void WireMessageSplitter::restart(const QByteArray& kept)
{
    reset();
    feed(kept);
}

const WireMessageSplitter::OpenMessage* WireMessageSplitter::lastOf(const Reading& reading) const
{
    if (reading.messages() == 0)
        return nullptr;
    const qsizetype start = reading.starts[reading.messages() - 1];
    const auto last = std::find_if(open_.begin(), open_.end(), [start](const OpenMessage& o) { return o.start == start; });
    return last == open_.end() ? nullptr : &*last;
}

bool WireMessageSplitter::endsInsideHelloName(const Reading& reading) const
{
    const OpenMessage* last = lastOf(reading);
    return last && insideHelloName(last->field);
}

bool WireMessageSplitter::holdingWhole() const
{
    const auto reading = bestReading();
    return reading && reading->messages() > 0 && reading->starts.front() == 0 && reading->lastWhole;
}

bool WireMessageSplitter::holdingCutHello() const
{
    const auto reading = bestReading();
    return reading && endsInsideHelloName(*reading);
}

std::vector<QByteArray> WireMessageSplitter::release()
{
    std::vector<QByteArray> out;
    std::optional<Released> last;
    // Nothing more comes: a rest of the released message cut inside a pair is
    // taken only where nothing else reads.
    auto reading = bestReading(false);
    if (!reading)
        reading = bestReading(true);
    if (reading) {
        const std::size_t messages = reading->messages();
        handOnUpTo(*reading, endsInsideHelloName(*reading) ? messages - 1 : messages, out);
        // The last message may go on in the next read, unless it was cut inside a pair.
        const OpenMessage* rest = restOfReleased();
        for (const OpenMessage& open : open_) {
            const bool isLast = messages > 0 ? open.start == reading->starts[messages - 1] : &open == rest;
            if (isLast && (bytes_.size() - open.start) % 2 == 1)
                last = Released{open.key, open.field};
        }
    } else if (!bytes_.isEmpty()) {
        out.push_back(bytes_);
    }
    released_ = last;
    reset();
    return out;
}

std::size_t WireMessageSplitter::memoryHeld() const
{
    return static_cast<std::size_t>(bytes_.capacity()) + open_.capacity() * sizeof(OpenMessage)
           + links_.capacity() * sizeof(Link);
}

void WireMessageSplitter::reset()
{
    bytes_.clear();
    here_ = Reach{0, 0, 0, -1, -1, true, false};
    endReach_ = Reach{};
    open_.clear();
    links_.clear();
    if (links_.capacity() > static_cast<std::size_t>(SliceBytes))
        std::vector<Link>().swap(links_);
    if (released_)
        open_.push_back(OpenMessage{RestOfReleased, released_->key, released_->field, here_});
}

} // namespace ov
