#include "server/sessions/ConnectionHold.h"

#include "server/datastore/Connection.h"
#include "server/datastore/StoreError.h"

namespace ov {

bool ConnectionHold::cannotWrite(const Failure& failure) const
{
    return StoreErrors::storeCannotWrite(failure);
}

void ConnectionHold::hold(const Failure& why)
{
    connection_.holdWrites(forGood_ ? *forGood_ : why);
}

void ConnectionHold::release()
{
    if (!forGood_)
        connection_.releaseWrites();
}

void ConnectionHold::keepHeld(const Failure& why)
{
    forGood_ = why;
    connection_.holdWrites(why);
}

bool ConnectionHold::changeOpen() const
{
    return connection_.transactionDepth() > 0;
}

} // namespace ov
