// Statements over bills and bill lines.
#include "server/datastore/OVdb.h"

#include "common/automation/Conversions.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

RecordsetPtr OVdb::Bill(std::int32_t pBill)
{
    return runReader(u"SELECT * FROM Bills WHERE bID = :pBillID"_s, {{u"pBillID"_s, ParameterType::Long, pBill}});
}

void OVdb::CloseBill(std::int32_t pID)
{
    runWriter(u"UPDATE Billing SET bOpen = 0 WHERE bID = :pID"_s, {{u"pID"_s, ParameterType::Long, pID}});
}

std::int32_t OVdb::MaxBillID()
{
    const Variant max = runSingleValue(u"SELECT MAX(bID) AS maxID FROM Billing"_s, u"maxID"_s, {},
                                       {{u"maxID"_s, ColumnKind::Long}});
    return toLong(max).value_or(0);
}

void OVdb::addBillMembers(MemberTable<OVdb>& table)
{
    table
        .method(u"Bill"_s, [](OVdb& db, Arguments& a) {
            return DispatchResult(Variant(DispatchPtr(db.Bill(toLong(argumentAt(a, 0)).value_or(0)))));
        })
        .method(u"CloseBill"_s, [](OVdb& db, Arguments& a) {
            db.CloseBill(toLong(argumentAt(a, 0)).value_or(0));
            return DispatchResult();
        })
        .method(u"MaxBillID"_s, [](OVdb& db, Arguments&) { return DispatchResult(Variant(db.MaxBillID())); });
}

} // namespace ov
