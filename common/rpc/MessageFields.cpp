#include "common/rpc/MessageFields.h"

#include "common/rpc/Protocol.h"

#include <cstring>

namespace ov::rpc {
namespace {

constexpr std::array<QLatin1StringView, 13> Keys = {
    Key::Op,   Key::Id,    Key::AccessCode, Key::ProgId, Key::Handle, Key::Member,      Key::Kind,
    Key::Args, Key::Value, Key::Count,      Key::Code,   Key::Source, Key::Description,
};

} // namespace

int MessageFields::indexOf(QLatin1StringView key)
{
    static_assert(Keys.size() == KeyCount && static_cast<std::size_t>(Field::Description) + 1 == KeyCount);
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

void MessageFields::offer(QLatin1StringView key, QCborValue value)
{
    const int index = indexOf(key);
    if (index < 0 || present_[static_cast<std::size_t>(index)])
        return;
    values_[static_cast<std::size_t>(index)] = std::move(value);
    present_[static_cast<std::size_t>(index)] = true;
}

} // namespace ov::rpc
