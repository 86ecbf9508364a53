#pragma once

#include "common/automation/Dispatch.h"

#include <QCborArray>
#include <QCborValue>
#include <QString>

#include <optional>

namespace ov::rpc {

class MessageFields;

// One protocol message (see Protocol.h); fields that an op does not use stay default.
struct Message {
    QString op;
    qint64 id = 0;
    qint64 handle = 0;
    qint64 count = 0;
    QString accessCode;
    QString progId;
    QString member;
    CallKind kind = CallKind::Method;
    QCborValue value;
    QCborArray args;
    Failure error;
    // When a create or call was sent, on the machine's monotonic clock
    // (SendTime); 0 when its sender does not say.
    qint64 sentMs = 0;

    static Message access(qint64 id, const QString& accessCode);
    static Message create(qint64 id, const QString& progId);
    static Message call(qint64 id, qint64 handle, const QString& member, CallKind kind, QCborArray args);
    static Message members(qint64 id, qint64 handle);
    static Message notify(qint64 handle, const QString& member, CallKind kind, QCborArray args);
    static Message release(qint64 handle, qint64 count);
    static Message result(qint64 id, QCborValue value, QCborArray args);
    static Message failure(qint64 id, const Failure& error);

    QCborValue toCbor() const;
    // The message as one frame (length and CBOR), byte for byte the frame of
    // toCbor(), written without building the value; empty when it is past the
    // limits of a frame.
    QByteArray toFrame() const;
    // nullopt when the value is not a well-formed message; `problem` says why.
    static std::optional<Message> fromCbor(const QCborValue& value, QString* problem);
    // The id that the answer to a frame carries: its "id" when that is an
    // integer, else 0 (the id that answers a frame which could not be read).
    static qint64 idOf(const QCborValue& frame);
    // The same from fields already taken out of the map.
    static std::optional<Message> fromFields(const MessageFields& fields, QString* problem);

private:
    template <class Sink>
    void writeFields(Sink& sink) const;
};

} // namespace ov::rpc
