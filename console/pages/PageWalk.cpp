#include "console/pages/PageWalk.h"

#include <algorithm>

namespace ov::console {

PageWalkResult walkPage(const QList<ElementSnapshot>& chain, const QStringList& markerIds,
                        const QStringList& commandIds)
{
    PageWalkResult result;
    const qsizetype examined = std::min(chain.size(), maxExaminedElements);
    for (qsizetype index = 0; index < examined; ++index) {
        const QString& id = chain[index].id;
        if (markerIds.contains(id, Qt::CaseSensitive)) {
            result.markerIndex = index;
            result.markerId = id;
            break;
        }
        if (commandIds.contains(id, Qt::CaseSensitive))
            result.command = id;
    }
    return result;
}

} // namespace ov::console
