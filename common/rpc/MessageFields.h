#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>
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
    enum class Field { Op, Id, AccessCode, ProgId, Handle, Member, Kind, Args, Value, Count, Code, Source, Description, Sent };

    static MessageFields fromMap(const QCborMap& map);

    // Keeps the value unless the key already has one.
    void offer(QLatin1StringView key, QCborValue value);
    // The same for a text; the fields that a message reads as text keep it as
    // a string, without a value around it.
    void offerText(QLatin1StringView key, QLatin1StringView text);

    bool contains(Field field) const { return present_[index(field)]; }
    // Undefined when the key is not there. Not for the fields read as text.
    const QCborValue& value(Field field) const { return values_[index(field)]; }
    // For the fields read as text: whether the field holds a text, and which
    // (empty when it holds none).
    bool isText(Field field) const { return keptText_[index(field)] || value(field).isString(); }
    QString text(Field field) const;

private:
    static constexpr std::size_t KeyCount = 14;
    static int indexOf(QLatin1StringView key);
    static std::size_t index(Field field) { return static_cast<std::size_t>(field); }
    static bool readAsText(Field field);
    // Takes the key's place; -1 for a key no message uses, or one already given.
    int claim(QLatin1StringView key);

    std::array<QCborValue, KeyCount> values_;
    std::array<bool, KeyCount> present_{};
    std::array<QString, KeyCount> texts_;
    std::array<bool, KeyCount> keptText_{};
};

} // namespace ov::rpc
