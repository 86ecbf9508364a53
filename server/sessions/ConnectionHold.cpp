#include "server/sessions/ConnectionHold.h"

#include "server/datastore/Connection.h"
#include "server/datastore/StoreError.h"
#include "server/sessions/KeptBillWrites.h"

namespace ov {

// A store that lost a bill's row takes no more of its money: it is kept.
bool ConnectionHold::cannotWrite(const Failure& failure) const
{
    return StoreErrors::storeCannotWrite(failure) || KeptBillWrites::isBillGone(failure);
}

// A bill's row gone or another's means the file is not the one the server
// wrote to (copied over, restored, rows changed from outside); a damaged file
// takes no write whole. Nothing more goes into either.
void ConnectionHold::hold(const Failure& why)
{
    if (!forGood_ && (KeptBillWrites::isBillGone(why) || StoreErrors::fileDamaged(why))) {
        keepHeld(why);
        if (sayHeldForGood_)
            sayHeldForGood_(why);
        return;
    }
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
