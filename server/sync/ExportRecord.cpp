#include "server/sync/ExportRecord.h"

#include "common/xml/XmlWriter.h"
#include "server/datastore/Recordset.h"
#include "server/sync/SynchText.h"

namespace ov {

namespace {

constexpr ExportField BillFields[] = {
    {"ID", "bID"},
    {"Site", "bSite"},
    {"AmountBilled", "bAmount"},
    {"Customer", "bCustomer"},
    {"Time", "bTime"},
    {"wsName", "bWsName"},
    {"Payment", "bPayment"},
    {"Shift", "bShift"},
    {"Open", "bOpen"},
    {"IsBill", "bIsBill"},
    {"Credit", "bCredit"},
    {"CustomerGroup", "bCustomerGroup"},
    {"UnroundedAmount", "bUnroundedAmount"},
    {"bSynchID", "bSynchID"},
    {"TimeLeft", "bTimeLeft"},
    {"Points", "bLoyaltyPoints"},
    {"LPAmount", "bLPAmount"},
    {"LPUnroundedAmount", "bLPUnroundedAmount"},
    {"LPPayment", "bLPPayment"},
    {"LoyaltyBill", "bIsLoyaltyBill"},
    {"Employee", "bEmployee"},
};

constexpr ExportField BillLineFields[] = {
    {"bdID", "bdID"},
    {"bdSite", "bdSite"},
    {"BillID", "bdBill"},
    {"ServiceType", "bdServiceType"},
    {"ServiceID", "bdServiceID"},
    {"ServiceDescription", "bdServiceDescription"},
    {"ServiceTime", "bdServiceStartupTime"},
    {"Quantity", "bdServiceQuantity"},
    {"Unit", "bdServiceUnit"},
    {"Rate", "bdServiceRate"},
    {"ServiceAmount", "bdAmount"},
    {"Tax", "bdServiceTax"},
    {"bdUnroundedAmount", "bdUnroundedAmount"},
    {"bdSynchID", "bdSynchID"},
    {"bdWsName", "bdWsName"},
    {"bdPoints", "bdLoyaltyPoints"},
    {"bdLPAmount", "bdLPAmount"},
    {"bdLPUnroundedAmount", "bdLPUnroundedAmount"},
};

constexpr ExportField AccountUpdateFields[] = {
    {"ID", "cauID"},
    {"Customer", "cauCustomer"},
    {"cSynchID", "cauSynchID"},
    {"AmountBilled", "cauAmountBilled"},
    {"AmountPaid", "cauAmountPaid"},
    {"Site", "cauSite"},
    {"PointsAwarded", "cauPointsAwarded"},
    {"LPAmountBilled", "cauLPAmountBilled"},
    {"LPAmountPaid", "cauLPAmountPaid"},
};

// The password leaves as stored: the central server shares the accounts
// between the sites and logs customers on with it.
constexpr ExportField CustomerFields[] = {
    {"ID", "cID"},
    {"Password", "cPassword"},
    {"FirstName", "cFirstName"},
    {"LastName", "cLastName"},
    {"Address", "cAddress"},
    {"Phone", "cTelephone"},
    {"Fax", "cFax"},
    {"Note", "cNote"},
    {"City", "cCity"},
    {"ZipCode", "cZipCode"},
    {"Credit", "cCredit"},
    {"CanChangePassword", "cCanChangePassword"},
    {"Enabled", "cEnabled"},
    {"CustomerGroup", "CGroup"},
    {"Type", "cType"},
    {"Series", "cPrepaidCard"},
    {"ExpirationDays", "cExpirationDays"},
    {"GenerationDate", "cGenerationDate"},
    {"ActivationDate", "cActivationDate"},
    {"Activated", "cActivated"},
    {"Site", "cSite"},
    {"cSynchID", "cSynchID"},
    {"LoyaltyMember", "cLoyaltyMember"},
    {"PointsExpDays", "cPointsExpDays"},
    {"StartupPoints", "CStartupPoints"},
    {"AwardedPoints", "cAwardedPoints"},
    {"UsedPoints", "cUsedPoints"},
    {"PointsActivated", "cPointsActivated"},
    {"PointsActivationDate", "cPointsActivationDate"},
    {"LoyaltyAccount", "cLoyaltyAccount"},
    {"LoyaltyCredit", "cLoyaltyCredit"},
};

} // namespace

std::span<const ExportField> ExportRecord::bill() { return BillFields; }
std::span<const ExportField> ExportRecord::billLine() { return BillLineFields; }
std::span<const ExportField> ExportRecord::accountUpdate() { return AccountUpdateFields; }
std::span<const ExportField> ExportRecord::customer() { return CustomerFields; }

void ExportRecord::write(XmlWriter& out, const QString& name, Recordset& row, std::span<const ExportField> fields)
{
    out.start(name);
    for (const ExportField& field : fields)
        if (const auto text = exportText(row.value(QString::fromLatin1(field.column))))
            out.element(QString::fromLatin1(field.element), *text);
    out.end();
}

} // namespace ov
