#include "server/host/pages/PageRefusal.h"

#include <QJSEngine>

namespace ov {

void PageRefusal::refuse(const QString& reason)
{
    if (reason_.isEmpty())
        reason_ = reason;
    engine_.setInterrupted(true);
}

} // namespace ov
