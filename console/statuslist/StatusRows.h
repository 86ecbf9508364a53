#pragma once

#include "common/automation/Variant.h"
#include "console/statuslist/WorkstationRow.h"

#include <QString>

#include <array>
#include <vector>

namespace ov::console {

class StatusFieldSettings;

// The values the hub's objects give for one workstation, in the order of the
// status columns after the state (bill id to awarded points); an absent value
// (Empty) is a read that failed and leaves its cell as it was.
struct WorkstationObjectValues {
    QString wsName;
    Variant wsState;
    Variant wsVirtual;
    std::array<Variant, 12> cells{};
};

// Builds and rewrites the rows of the workstation status list from the hub's
// objects, the workstation status document and the UpdateTime document.
class StatusRows {
public:
    explicit StatusRows(const StatusFieldSettings& settings) : settings_(settings) {}

    // A new row from the objects; the state table applies only when the state
    // column is shown.
    WorkstationRow fromObjects(const WorkstationObjectValues& values) const;
    // One new row for each Workstation node, in document order; none when the
    // document does not parse.
    std::vector<WorkstationRow> fromStatusDocument(const QString& document) const;
    // Rewrites in place the rows named in the document; a name without a row
    // changes nothing. In an icon view the label follows the new elapsed time
    // and amount (the icon text of the layout restore); in the report view it
    // stays. Gives the indexes of the rows rewritten.
    std::vector<std::size_t> updateFromStatusDocument(const QString& document, std::vector<WorkstationRow>& rows,
                                                      bool reportView = true) const;
    // Writes the six time and money cells of the named rows and their label:
    // in an icon view name + ": ET=" + elapsed time + "; AM= " + amount, in the
    // report view the name. Gives the indexes of the rows rewritten.
    std::vector<std::size_t> updateTime(const QString& document, std::vector<WorkstationRow>& rows,
                                        bool reportView) const;

private:
    const StatusFieldSettings& settings_;
};

} // namespace ov::console
