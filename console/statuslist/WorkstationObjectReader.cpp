/*
 * Collects one workstation's values by reading members from three linked objects: the workstation,
 * its current bill and that bill's customer. A table says which object and member feeds each cell,
 * and a loop fills the cells in that order. Missing links need no special handling, because
 * reading from a null object gives Empty, so without a bill its cells and the customer's cell stay
 * Empty.
 */
#include "console/statuslist/WorkstationObjectReader.h"

#include "common/automation/Conversions.h"
#include "common/hub/HubMembers.h"

namespace ov::console::WorkstationObjectReader {

namespace {

namespace Workstation = HubMembers::Workstation;
namespace Bill = HubMembers::Bill;

// A null object and a failed read both end as Empty, which StatusRows takes as "leave the cell".
Variant valueOf(Dispatch* object, const QString& member)
{
    if (object == nullptr)
        return {};
    const DispatchResult result = object->get(member);
    return result.ok() ? result.value() : Variant();
}

// Gives a null pointer when the member is not an object, which valueOf accepts in turn.
DispatchPtr objectOf(Dispatch* object, const QString& member)
{
    const Variant value = valueOf(object, member);
    return value.isObject() ? value.asObject() : DispatchPtr();
}

// Where each cell after the state comes from, in the column table's order.
enum class Source { Workstation, Bill, Customer };
struct CellSource {
    Source source;
    QLatin1StringView member;
};
// The order must match the status columns after the state, because StatusRows pairs cells[i - 1]
// with columns[i]: entry 10, the remaining amount, lands in columns[11].
constexpr std::array<CellSource, 12> cellSources{{
    {Source::Bill, Bill::BillId},
    {Source::Workstation, Workstation::CurrentUser},
    {Source::Bill, Bill::bTime},
    {Source::Bill, Bill::ElapsedTime},
    {Source::Bill, Bill::PriceList},
    {Source::Bill, Bill::rTotalAmount},
    {Source::Bill, Bill::Payment},
    {Source::Bill, Bill::CreditDesc},
    {Source::Workstation, Workstation::ActiveApp},
    {Source::Bill, Bill::RemainingTime},
    {Source::Customer, HubMembers::Customer::RemainingAmount},
    {Source::Bill, Bill::TotalPoints},
}};

} // namespace

WorkstationObjectValues read(Dispatch& workstation, bool withState)
{
    WorkstationObjectValues values;
    values.wsName = textOf(valueOf(&workstation, Workstation::wsName));
    if (withState) {
        values.wsState = valueOf(&workstation, Workstation::wsState);
        values.wsVirtual = valueOf(&workstation, Workstation::wsVirtual);
    }
    const DispatchPtr bill = objectOf(&workstation, Workstation::currBill);
    DispatchPtr customer;
    for (std::size_t i = 0; i < cellSources.size(); ++i) {
        const QString member = cellSources[i].member;
        switch (cellSources[i].source) {
        case Source::Workstation: values.cells[i] = valueOf(&workstation, member); break;
        case Source::Bill: values.cells[i] = valueOf(bill.get(), member); break;
        case Source::Customer:
            // Reached through the bill, so a null bill gives a null customer and then an Empty
            // cell.
            customer = objectOf(bill.get(), Bill::currCustomer);
            values.cells[i] = valueOf(customer.get(), member);
            break;
        }
    }
    return values;
}

} // namespace ov::console::WorkstationObjectReader
