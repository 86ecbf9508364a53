/*
 * Turns workstation data from two kinds of source into list rows: values read from objects, and
 * XML documents. Each value is formatted according to the kind of its column and written at the
 * position the settings give for its field, so the column table fixes the reading order and the
 * settings fix the place. A value that is absent or cannot be converted gives nullopt, and the old
 * cell stays. Tooltips and icon labels are composed from cells read back out of the row, so they
 * come after the cells are written.
 */
#include "console/statuslist/StatusRows.h"

#include "common/automation/Conversions.h"
#include "console/statuslist/StatusFieldSettings.h"
#include "console/statuslist/ListLayout.h"
#include "console/statuslist/StatusCellText.h"
#include "console/statuslist/StatusColumns.h"
#include "console/statuslist/WorkstationStateLook.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>

namespace ov::console {

namespace {

// An element that is present but has no text gives an empty string, not nullopt, so callers can
// tell "clear this" from "not mentioned".
std::optional<QString> childText(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_node child = node.child(name);
    if (!child)
        return std::nullopt;
    return QString::fromUtf8(child.child_value());
}

// The text of a cell read from a document; nullopt leaves the cell as it was.
std::optional<QString> documentCell(StatusCellKind kind, const QString& text)
{
    switch (kind) {
    case StatusCellKind::LogonTime: return StatusCellText::logonTimeOf(text);
    case StatusCellKind::ElapsedTime: return StatusCellText::elapsedTimeOf(text);
    // Remaining amounts take the plain number format here, whereas objectCell has a formatter of
    // its own for them.
    case StatusCellKind::Standard:
    case StatusCellKind::RemainingAmount: return StatusCellText::standardOf(text);
    case StatusCellKind::RemainingTime: return StatusCellText::remainingTimeOf(Variant(text));
    case StatusCellKind::State:
    case StatusCellKind::Text: break;
    }
    return text;
}

// The text of a cell read from the objects; nullopt leaves the cell as it was.
std::optional<QString> objectCell(StatusCellKind kind, const Variant& value)
{
    // Empty marks a failed read, so it must be caught before toText could turn it into cell text.
    if (value.type() == Variant::Type::Empty)
        return std::nullopt;
    switch (kind) {
    case StatusCellKind::LogonTime: {
        const auto time = toDate(value);
        return time ? std::optional<QString>(StatusCellText::logonTime(*time)) : std::nullopt;
    }
    case StatusCellKind::ElapsedTime: {
        const auto minutes = toLong(value);
        return minutes ? std::optional<QString>(StatusCellText::elapsedTime(*minutes)) : std::nullopt;
    }
    case StatusCellKind::Standard: {
        const auto number = toDouble(value);
        return number ? std::optional<QString>(StatusCellText::standard(*number)) : std::nullopt;
    }
    case StatusCellKind::RemainingTime: return StatusCellText::remainingTimeOf(value);
    case StatusCellKind::RemainingAmount: return StatusCellText::remainingAmountOf(value);
    case StatusCellKind::State:
    case StatusCellKind::Text: break;
    }
    return toText(value);
}

// Needs both the State and the Virtual element, since the look depends on the pair; if either is
// missing or not a number, text and icons stay as they were. Unlike fromObjects, it does not ask
// whether the state column is shown.
void applyDocumentState(WorkstationRow& row, const pugi::xml_node& node, std::int32_t statePosition)
{
    const auto state = childText(node, "State");
    const auto isVirtual = childText(node, "Virtual");
    if (!state || !isVirtual)
        return;
    const auto stateNumber = toLong(Variant(*state));
    const auto virtualNumber = toInteger(Variant(*isVirtual));
    if (stateNumber && virtualNumber)
        WorkstationStateLook::apply(row, *stateNumber, *virtualNumber != 0, statePosition);
}

// The index of the row keyed by a name; nullopt when the list has none.
std::optional<std::size_t> rowNamed(const std::vector<WorkstationRow>& rows, const QString& name)
{
    // The comparison is exact, including case, and the first match wins.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const WorkstationRow& row) { return row.key == name; });
    if (found == rows.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - rows.begin());
}

// Calls visit for each Workstation element at any depth. A document that does not parse causes no
// calls, so callers end up with an empty result. The nodes belong to the local parsed document and
// must not be kept after the visit.
template <typename Visit>
void forEachWorkstation(const QString& document, Visit visit)
{
    pugi::xml_document parsed;
    const QByteArray utf8 = document.toUtf8();
    if (!parsed.load_buffer(utf8.constData(), static_cast<std::size_t>(utf8.size())))
        return;
    for (const pugi::xpath_node& match : parsed.select_nodes("//Workstation"))
        visit(match.node());
}

} // namespace

WorkstationRow StatusRows::fromObjects(const WorkstationObjectValues& values) const
{
    WorkstationRow row(values.wsName);
    const StatusFieldSetting* state = settings_.find(QLatin1String(StateFieldId));
    // When the state column is missing or hidden, the row keeps the icons and the empty state cell
    // it was created with.
    if (state && state->Display != 0) {
        const auto stateNumber = toLong(values.wsState);
        const auto virtualNumber = toLong(values.wsVirtual);
        if (stateNumber && virtualNumber)
            WorkstationStateLook::apply(row, *stateNumber, *virtualNumber != 0, state->Position);
    }
    const auto& columns = statusColumns();
    // Entry 0 is the state, handled above, so cells run one behind the columns: columns[1] takes
    // cells[0]. The table must therefore have no more than 13 entries, as there are 12 values.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (const auto text = objectCell(columns[i].kind, values.cells[i - 1]))
            row.setCell(positionOf(settings_, columns[i].fieldId), *text);
    }
    // Reads the finished cells back, so it must stay below the loop. A position outside 2 to 14
    // reads as empty text.
    row.tooltip = StatusCellText::tooltip(row.cell(positionOf(settings_, CustomerFieldId)),
                                          row.cell(positionOf(settings_, LogonTimeFieldId)),
                                          StatusCellText::rebuildSeparator());
    return row;
}

namespace {

// Shared by building and updating; only the separator passed to the tooltip differs. Elements the
// node lacks leave their cells alone, which in a new row means empty and in an existing row means
// the previous text.
void writeDocumentCells(const StatusFieldSettings& settings, WorkstationRow& row, const pugi::xml_node& node,
                        const QString& separator)
{
    applyDocumentState(row, node, positionOf(settings, StateFieldId));
    const auto& columns = statusColumns();
    for (std::size_t i = 1; i < columns.size(); ++i) {
        const auto text = childText(node, columns[i].element);
        if (!text)
            continue;
        if (const auto cell = documentCell(columns[i].kind, *text))
            row.setCell(positionOf(settings, columns[i].fieldId), *cell);
    }
    row.tooltip = StatusCellText::tooltip(row.cell(positionOf(settings, CustomerFieldId)),
                                          row.cell(positionOf(settings, LogonTimeFieldId)), separator);
}

} // namespace

std::vector<WorkstationRow> StatusRows::fromStatusDocument(const QString& document) const
{
    std::vector<WorkstationRow> rows;
    forEachWorkstation(document, [&](const pugi::xml_node& node) {
        // A node without a Name still yields a row, with an empty key.
        WorkstationRow row(childText(node, "Name").value_or(QString()));
        writeDocumentCells(settings_, row, node, StatusCellText::rebuildSeparator());
        rows.push_back(std::move(row));
    });
    return rows;
}

// A session that starts or ends changes the time and money cells at once; the
// label of an icon view shows them then, not only at the next minute.
std::vector<std::size_t> StatusRows::updateFromStatusDocument(const QString& document,
                                                              std::vector<WorkstationRow>& rows, bool reportView) const
{
    // Rows are neither added nor removed here, so the indexes collected stay valid for the caller.
    // A name that occurs twice in the document is listed twice.
    std::vector<std::size_t> rewritten;
    forEachWorkstation(document, [&](const pugi::xml_node& node) {
        const auto index = rowNamed(rows, childText(node, "Name").value_or(QString()));
        if (!index)
            return;
        WorkstationRow& row = rows[*index];
        writeDocumentCells(settings_, row, node, StatusCellText::inPlaceSeparator());
        // Uses the elapsed time and amount just written, so it has to come after
        // writeDocumentCells.
        if (!reportView)
            row.label = ListLayout::iconText(row.key, row.cell(positionOf(settings_, ElapsedTimeFieldId)),
                                             row.cell(positionOf(settings_, AmountFieldId)));
        rewritten.push_back(*index);
    });
    return rewritten;
}

std::vector<std::size_t> StatusRows::updateTime(const QString& document, std::vector<WorkstationRow>& rows,
                                                bool reportView) const
{
    std::vector<std::size_t> rewritten;
    struct TimeCell {
        const char* fieldId;
        const char* element;
        StatusCellKind kind;
    };
    // Pairs each field with its XML element and format; the target position is looked up in the
    // settings at each write, so moving a column needs no change here.
    static constexpr std::array<TimeCell, 6> timeCells{{
        {ElapsedTimeFieldId, "ElapsedTime", StatusCellKind::ElapsedTime},
        {PriceListFieldId, "Rate", StatusCellKind::Text},
        {AmountFieldId, "Amount", StatusCellKind::Standard},
        {RemainingTimeFieldId, "RemainingTime", StatusCellKind::RemainingTime},
        {RemainingAmountFieldId, "RemainingAmount", StatusCellKind::RemainingAmount},
        {AwardedPointsFieldId, "AwardedPoints", StatusCellKind::Standard},
    }};
    forEachWorkstation(document, [&](const pugi::xml_node& node) {
        const auto index = rowNamed(rows, childText(node, "Name").value_or(QString()));
        if (!index)
            return;
        WorkstationRow* row = &rows[*index];
        // Recorded before any cell is read, so a named row counts as rewritten even if its node
        // has none of the six elements; its label is set again in any case.
        rewritten.push_back(*index);
        for (const TimeCell& timeCell : timeCells) {
            const auto text = childText(node, timeCell.element);
            if (!text)
                continue;
            if (const auto cell = documentCell(timeCell.kind, *text))
                row->setCell(positionOf(settings_, timeCell.fieldId), *cell);
        }
        // With key PC1, elapsed time 12 and amount 3, an icon view shows "PC1: ET=12; AM= 3". In
        // the report view this puts the plain name back, where updateFromStatusDocument leaves the
        // label untouched.
        row->label = reportView ? row->key
                                : row->key + QStringLiteral(": ET=") +
                                      row->cell(positionOf(settings_, ElapsedTimeFieldId)) + QStringLiteral("; AM= ") +
                                      row->cell(positionOf(settings_, AmountFieldId));
    });
    return rewritten;
}

} // namespace ov::console
