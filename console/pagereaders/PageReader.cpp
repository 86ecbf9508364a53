/*
 * Turns a page snapshot into a reader's results: the walk along the element chain gives the
 * command and the marker, and the marker's kind selects the data rows to read.
 */
#include "console/pagereaders/PageReader.h"

#include "console/pagereaders/MarkerDataReader.h"
#include "console/pages/PageWalk.h"

namespace ov::console {

namespace {

const MarkerKind* kindOf(const ReaderLayout& layout, const QString& markerId)
{
    for (const MarkerKind& kind : layout.markers) {
        if (kind.ids.contains(markerId, Qt::CaseSensitive))
            return &kind;
    }
    return nullptr;
}

} // namespace

void findSelected(Dispatch& reader, PageReaderResults& results, const ReaderLayout& layout,
                  const PageSnapshot& page)
{
    results = PageReaderResults{};
    const PageWalkResult walk = walkPage(page.chain, layout.markerIds(), layout.commandIds);
    if (!walk.command.isEmpty()) {
        results.ValidCommand = true;
        results.SelectedCommand = walk.command;
    }
    // A command can stand without a marker, leaving ValidCommand true and ValidObject false.
    if (!walk.markerIndex)
        return;
    // Set before the rows are read, so it tells that a marker was found, not that its data was
    // complete.
    results.ValidObject = true;
    if (const MarkerKind* kind = kindOf(layout, walk.markerId))
        MarkerDataReader(reader, page.chain[*walk.markerIndex], page.controls).read(kind->rows);
}

} // namespace ov::console
