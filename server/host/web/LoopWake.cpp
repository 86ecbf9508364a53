#include "server/host/web/LoopWake.h"

namespace ov {

void LoopWake::wake()
{
    // By name: the event is Qt's alone, nothing of this program's is written into it.
    QMetaObject::invokeMethod(this, "woken", Qt::QueuedConnection);
}

void LoopWake::woken()
{
    onWake_();
}

} // namespace ov
