/*
 * Sorts a message's entries into one slot per known key, so that later lookups go by field and not
 * by name. The slots are filled either from a finished map or entry by entry through offer() and
 * offerText(); unknown keys are dropped. Some texts are kept as plain strings, and text() hides
 * which form a slot holds.
 */
#include "common/rpc/MessageFields.h"

#include "common/rpc/CborText.h"
#include "common/rpc/Protocol.h"

#include <cstring>

namespace ov::rpc {
namespace {

// The position here is the field's number, so the order must match Field. The assertion in
// indexOf() catches a wrong count, but not two swapped entries.
constexpr std::array<QLatin1StringView, 14> Keys = {
    Key::Op,   Key::Id,    Key::AccessCode, Key::ProgId, Key::Handle, Key::Member,      Key::Kind,
    Key::Args, Key::Value, Key::Count,      Key::Code,   Key::Source, Key::Description, Key::Sent,
};

} // namespace

int MessageFields::indexOf(QLatin1StringView key)
{
    static_assert(Keys.size() == KeyCount && static_cast<std::size_t>(Field::Sent) + 1 == KeyCount);
    // The lengths tell most keys apart before any byte is compared.
    for (std::size_t i = 0; i < Keys.size(); ++i)
        if (Keys[i].size() == key.size() && std::memcmp(Keys[i].data(), key.data(), static_cast<std::size_t>(key.size())) == 0)
            return static_cast<int>(i);
    return -1;
}

MessageFields MessageFields::fromMap(const QCborMap& map)
{
    MessageFields fields;
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const auto found = map.constFind(Keys[i]);
        if (found != map.constEnd()) {
            fields.values_[i] = found.value();
            fields.present_[i] = true;
        }
    }
    return fields;
}

bool MessageFields::readAsText(Field field)
{
    switch (field) {
    case Field::Op:
    case Field::AccessCode:
    case Field::ProgId:
    case Field::Member:
    case Field::Source:
    case Field::Description: return true;
    default: return false;
    }
}

int MessageFields::claim(QLatin1StringView key)
{
    const int found = indexOf(key);
    // The first entry for a key wins: a second "op" gets -1 and leaves the stored one alone.
    if (found < 0 || present_[static_cast<std::size_t>(found)])
        return -1;
    present_[static_cast<std::size_t>(found)] = true;
    return found;
}

void MessageFields::offer(QLatin1StringView key, QCborValue value)
{
    const int found = claim(key);
    if (found >= 0)
        values_[static_cast<std::size_t>(found)] = std::move(value);
}

void MessageFields::offerText(QLatin1StringView key, QLatin1StringView text)
{
    const int found = claim(key);
    if (found < 0)
        return;
    const auto at = static_cast<std::size_t>(found);
    if (readAsText(static_cast<Field>(found))) {
        texts_[at] = QString(text);
        keptText_[at] = true;
    } else {
        // A text sent for a field such as Id stays a text value, so the integer checks in
        // Message.cpp can refuse it.
        values_[at] = QCborValue(text);
    }
}

QString MessageFields::text(Field field) const
{
    return keptText_[index(field)] ? texts_[index(field)] : CborText::of(value(field));
}

} // namespace ov::rpc
