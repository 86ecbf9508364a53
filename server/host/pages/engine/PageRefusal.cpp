/*
 * Keeps the first non-empty reason with its stack, and interrupts the engine on each call.
 */
#include "server/host/pages/engine/PageRefusal.h"

#include <QJSEngine>

namespace ov {

void PageRefusal::refuse(const QString& reason, const QString& stack)
{
    if (reason_.isEmpty()) {
        reason_ = reason;
        stack_ = stack;
    }
    engine_.setInterrupted(true);
}

} // namespace ov
