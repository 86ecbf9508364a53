#pragma once

#include "common/automation/Dispatch.h"
#include "common/rpc/ObjectMapper.h"

#include <QCborArray>
#include <QCborValue>

#include <optional>

namespace ov::rpc {

// Variant <-> CBOR as Protocol.h describes; objects go through the mapper.
class VariantCodec {
public:
    explicit VariantCodec(ObjectMapper& objects) : objects_(objects) {}

    QCborValue encode(const Variant& value);
    QCborArray encode(const Arguments& args);

    // nullopt when the value is malformed or names an object this side does not
    // hold; problem() then says which.
    std::optional<Variant> decode(const QCborValue& value);
    std::optional<Arguments> decode(const QCborArray& values);

    const QString& problem() const { return problem_; }
    // The error number that fits the last problem (unknown handle or malformed).
    int problemCode() const { return problemCode_; }

private:
    QCborValue encodeArray(const VariantArray& array);
    QCborValue encodeObject(const DispatchPtr& object);
    std::optional<Variant> decodeAt(const QCborValue& value, int depth);
    std::optional<Variant> decodePayload(int kind, const QCborArray& item, int depth);
    std::optional<Variant> decodeArray(const QCborArray& item, int depth);
    std::optional<Variant> decodeObject(const QCborValue& reference);
    std::nullopt_t fail(const QString& problem, int code);

    ObjectMapper& objects_;
    QString problem_;
    int problemCode_ = 0;
};

} // namespace ov::rpc
