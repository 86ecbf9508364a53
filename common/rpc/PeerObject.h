#pragma once

#include "common/automation/Dispatch.h"

#include <QObject>
#include <QPointer>

namespace ov::rpc {

// An object that lives on the other side of a connection, seen through its handle.
class PeerObject : public Dispatch {
public:
    PeerObject(qint64 handle, QString typeName, QObject* link)
        : handle_(handle), typeName_(std::move(typeName)), link_(link)
    {
    }

    QString typeName() const override { return typeName_; }
    qint64 handle() const { return handle_; }
    // The connection the object belongs to; null once that connection is gone.
    QObject* link() const { return link_.data(); }

private:
    qint64 handle_;
    QString typeName_;
    QPointer<QObject> link_;
};

} // namespace ov::rpc
