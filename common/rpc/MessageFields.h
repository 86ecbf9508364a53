#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QLatin1StringView>

#include <array>

namespace ov::rpc {

// The fields of one message by key, each the first value given under its key
// (as a lookup in the map finds it); keys that no message uses are not kept.
// Message reads a message from here, whether it came as a value or was read
// straight from a frame's bytes.
class MessageFields {
public:
    // Every key that a message uses, in the order of Keys in MessageFields.cpp.
    enum class Field { Op, Id, AccessCode, ProgId, Handle, Member, Kind, Args, Value, Count, Code, Source, Description };

    static MessageFields fromMap(const QCborMap& map);

    // False for a key that no message uses.
    static bool isKnown(QLatin1StringView key) { return indexOf(key) >= 0; }
    // Keeps the value unless the key already has one.
    void offer(QLatin1StringView key, QCborValue value);

    bool contains(Field field) const { return present_[index(field)]; }
    // Undefined when the key is not there.
    const QCborValue& value(Field field) const { return values_[index(field)]; }

private:
    static constexpr std::size_t KeyCount = 13;
    static int indexOf(QLatin1StringView key);
    static std::size_t index(Field field) { return static_cast<std::size_t>(field); }

    std::array<QCborValue, KeyCount> values_;
    std::array<bool, KeyCount> present_{};
};

} // namespace ov::rpc
