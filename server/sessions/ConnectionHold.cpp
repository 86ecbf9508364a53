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
    connection_.holdWrites(why);
}

void ConnectionHold::release()
{
    connection_.releaseWrites();
}

bool ConnectionHold::changeOpen() const
{
    return connection_.transactionDepth() > 0;
}

} // namespace ov
