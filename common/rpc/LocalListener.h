#pragma once

#include <QLocalServer>

#include <functional>

namespace ov::rpc {

// A local server that hands each accepted connection over as its bare
// descriptor, for a reader that works on the descriptor itself.
class LocalListener : public QLocalServer {
public:
    using Accepted = std::function<void(int descriptor)>;

    explicit LocalListener(Accepted accepted, QObject* parent = nullptr)
        : QLocalServer(parent), accepted_(std::move(accepted))
    {
    }

protected:
    void incomingConnection(quintptr socketDescriptor) override { accepted_(static_cast<int>(socketDescriptor)); }

private:
    Accepted accepted_;
};

} // namespace ov::rpc
