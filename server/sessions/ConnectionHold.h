#pragma once

#include "server/services/StoreHold.h"

#include <functional>
#include <optional>
#include <utility>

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
    // The file is no longer the one at the database's path: held for good, so
    // that nothing more goes into a file nobody will read again.
    void keepHeld(const Failure& why);
    // What tells whether the file left its path (and holds and says so the
    // first time); none, or an empty one, when nothing watches the file.
    void watchFile(std::function<bool()> check) { watch_ = std::move(check); }
    bool fileLeftItsPath() override { return watch_ && watch_(); }
    // What says, once, that a money write found its bill's row gone (or
    // another's) or the file damaged; the store is held for good first,
    // whether or not anything says it.
    void onHeldForGood(std::function<void(const Failure&)> say) { sayHeldForGood_ = std::move(say); }

private:
    Connection& connection_;
    std::optional<Failure> forGood_;
    std::function<bool()> watch_;
    std::function<void(const Failure&)> sayHeldForGood_;
};

} // namespace ov
