#pragma once

#include "server/services/StoreHold.h"

namespace ov {

class Connection;

// The server's own database connection as the kept writes hold it: held, it
// refuses every write at once and begins no transaction.
class ConnectionHold : public StoreHold {
public:
    explicit ConnectionHold(Connection& connection) : connection_(connection) {}

    bool cannotWrite(const Failure& failure) const override;
    void hold(const Failure& why) override;
    void release() override;
    bool changeOpen() const override;

private:
    Connection& connection_;
};

} // namespace ov
