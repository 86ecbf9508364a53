#pragma once

#include "console/pages/PageSnapshot.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ov::console {

// What the climb from a start element found: the marker (its place in the
// chain and its id) and the command nearest it.
struct PageWalkResult {
    std::optional<qsizetype> markerIndex;
    QString markerId;
    QString command;
};

// Climbs from the start element through its ancestors, examining at most
// maxExaminedElements of them. A marker id ends the climb; each command id met
// on the way replaces the one before, so the last one met counts. Ids compare
// exactly. Above the root element there is nothing more to see, so the climb
// ends there.
PageWalkResult walkPage(const QList<ElementSnapshot>& chain, const QStringList& markerIds,
                        const QStringList& commandIds);

inline constexpr qsizetype maxExaminedElements = 102;

} // namespace ov::console
