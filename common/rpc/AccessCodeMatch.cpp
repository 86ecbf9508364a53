/*
 * Compares two access codes as UTF-8 bytes, after turning away an empty expected code.
 */
#include "common/rpc/AccessCodeMatch.h"

#include "common/security/ConstantTime.h"

namespace ov::rpc {

bool accessCodeMatches(const QString& expected, const QString& given)
{
    if (expected.isEmpty())
        return false;
    return constantTimeEqual(expected.toUtf8(), given.toUtf8());
}

} // namespace ov::rpc
