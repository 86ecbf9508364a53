#include "server/datastore/StoreError.h"

namespace ov {

QString StoreError::toString() const
{
    return QStringLiteral("%1 (%2, %3)").arg(description, source).arg(code);
}

} // namespace ov
