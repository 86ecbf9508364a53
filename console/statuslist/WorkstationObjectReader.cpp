#include "console/statuslist/WorkstationObjectReader.h"

#include "common/automation/Conversions.h"
#include "common/automation/VariantArray.h"

namespace ov::console::WorkstationObjectReader {

namespace {

using namespace Qt::StringLiterals;

Variant valueOf(Dispatch* object, const QString& member)
{
    if (object == nullptr)
        return {};
    const DispatchResult result = object->get(member);
    return result.ok() ? result.value() : Variant();
}

DispatchPtr objectOf(Dispatch* object, const QString& member)
{
    const Variant value = valueOf(object, member);
    return value.isObject() ? value.asObject() : DispatchPtr();
}

// Where each cell after the state comes from, in the column table's order.
enum class Source { Workstation, Bill, Customer };
struct CellSource {
    Source source;
    const char16_t* member;
};
constexpr std::array<CellSource, 12> cellSources{{
    {Source::Bill, u"BillId"},
    {Source::Workstation, u"CurrentUser"},
    {Source::Bill, u"bTime"},
    {Source::Bill, u"ElapsedTime"},
    {Source::Bill, u"PriceList"},
    {Source::Bill, u"rTotalAmount"},
    {Source::Bill, u"Payment"},
    {Source::Bill, u"CreditDesc"},
    {Source::Workstation, u"ActiveApp"},
    {Source::Bill, u"RemainingTime"},
    {Source::Customer, u"RemainingAmount"},
    {Source::Bill, u"TotalPoints"},
}};

} // namespace

WorkstationObjectValues read(Dispatch& workstation, bool withState)
{
    WorkstationObjectValues values;
    values.wsName = textOf(valueOf(&workstation, u"wsName"_s));
    if (withState) {
        values.wsState = valueOf(&workstation, u"wsState"_s);
        values.wsVirtual = valueOf(&workstation, u"wsVirtual"_s);
    }
    const DispatchPtr bill = objectOf(&workstation, u"currBill"_s);
    DispatchPtr customer;
    for (std::size_t i = 0; i < cellSources.size(); ++i) {
        const QString member = QString::fromUtf16(cellSources[i].member);
        switch (cellSources[i].source) {
        case Source::Workstation: values.cells[i] = valueOf(&workstation, member); break;
        case Source::Bill: values.cells[i] = valueOf(bill.get(), member); break;
        case Source::Customer:
            customer = objectOf(bill.get(), u"currCustomer"_s);
            values.cells[i] = valueOf(customer.get(), member);
            break;
        }
    }
    return values;
}

std::vector<DispatchPtr> workstationsOf(Dispatch& hub)
{
    std::vector<DispatchPtr> workstations;
    const DispatchResult items = hub.call(QString::fromLatin1(EnumeratorMember));
    if (!items.ok() || !items.value().isArray())
        return workstations;
    for (const Variant& item : items.value().asArray().elements())
        if (item.isObject() && item.asObject())
            workstations.push_back(item.asObject());
    return workstations;
}

} // namespace ov::console::WorkstationObjectReader
