/*
 * Puts the text first, with source and number in brackets.
 */
#include "common/automation/Failure.h"

namespace ov {

QString Failure::toString() const
{
    return QStringLiteral("%1 (%2, %3)").arg(description, source).arg(code);
}

} // namespace ov
