/*
 * Sets TZ only where it is unset, then loads the zone.
 */
#include "server/host/process/LocalZone.h"

#include <cstdlib>
#include <ctime>

namespace ov {

void LocalZone::readOnce()
{
    ::setenv("TZ", MachineZone, 0);
    ::tzset();
}

} // namespace ov
