#include "server/sync/SuiteBilling.h"

#include "common/automation/Conversions.h"
#include "common/xml/XmlWriter.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/Recordset.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/CustomerCredentials.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sync/SynchText.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The elements of a QLT bill and their columns, in the document's order.
constexpr std::pair<const char*, const char*> BillColumns[] = {
    {"QLTID", "ID"},
    {"OVBill", "qltOVBill"},
    {"Amount", "qltAmount"},
    {"Customer", "qltCustomer"},
    {"Time", "qltTime"},
    {"wsName", "qltWsName"},
    {"Payment", "qltPayment"},
    {"Shift", "qltShift"},
    {"CustomerGroup", "qltCustomerGroup"},
    {"Suite", "qltSuite"},
    {"ServiceType", "qltServiceType"},
    {"ServiceID", "qltServiceID"},
    {"ServiceDescription", "qltServiceDescription"},
    {"ServiceQuantity", "qltServiceQuantity"},
    {"ServiceUnit", "qltServiceUnit"},
    {"ServiceRate", "qltServiceRate"},
    {"DayID", "QLTDayID"},
    {"Posted", "qltPosted"},
};

} // namespace

SuiteBilling::SuiteBilling(OVWorkstations& hub, BillingServices& billing)
    : hub_(hub), billing_(billing), db_(*billing.store.gateway())
{
}

SuiteBilling::~SuiteBilling()
{
    if (billing_.suiteLink == this)
        billing_.suiteLink = nullptr;
}

void SuiteBilling::ConnectBroker(const DispatchPtr& Broker)
{
    broker_ = Broker;
}

void SuiteBilling::DisconnectBroker()
{
    if (broker_)
        broker_->call(u"DisconnectOVServer"_s);
    broker_.reset();
}

QString SuiteBilling::RetrieveQLTBillAsXML(std::int32_t bID)
{
    const RecordsetPtr row = db_.QLTBill(bID);
    if (!hasRow(row).value_or(false))
        return {};
    XmlWriter out;
    out.start(u"QLTBill"_s);
    for (const auto& [element, column] : BillColumns)
        out.element(QString::fromLatin1(element), exportText(row->value(QString::fromLatin1(column))).value_or(QString()));
    out.end();
    return out.text();
}

void SuiteBilling::NewQLTBill(std::int32_t ID)
{
    // Every new suite record comes here; without a broker nobody takes the bill.
    if (!broker_)
        return;
    broker_->call(u"NewBill"_s, {Variant(u"<QLTBills>"_s + RetrieveQLTBillAsXML(ID) + u"</QLTBills>"_s)});
}

bool SuiteBilling::GetUnpostedBill(Variant& Bill)
{
    QString bills;
    const RecordsetPtr oldest = db_.QLTUnpostedBills(1);
    for (; !oldest->eof(); oldest->moveNext())
        bills += RetrieveQLTBillAsXML(toLong(oldest->value(u"ID"_s)).value_or(0));
    Bill = Variant(bills);
    return !bills.isEmpty();
}

void SuiteBilling::MarkBillAsPosted(std::int32_t& BillId)
{
    const RecordsetPtr row = db_.QLTBill(BillId);
    if (hasRow(row).value_or(false) && row->setValue(u"qltPosted"_s, Variant(true)))
        row->update();
}

std::int32_t SuiteBilling::NumOfUnpostedBills()
{
    return db_.NumOfUnpostedBills();
}

Expected<SuiteBilling::Account> SuiteBilling::createAccount(const QString& suite)
{
    Account account{suite + u'_' + QString::number(db_.QLTLastSuiteCustomer(suite))};
    if (const Expected<void> taken = CustomerCredentials::checkNewId(account.id, hub_.context().codePage); !taken)
        return Unexpected(taken.error());
    const Expected<RecordsetPtr> read = rowsOf(db_.customer(account.id));
    // Only an id known to be free is added; a failed look is not one.
    if (!read || !(*read)->eof() || !(*read)->addNew())
        return account;
    const RecordsetPtr& row = *read;
    row->setValue(u"cID"_s, Variant(account.id));
    const QString group = billing_.logonProfiles ? billing_.logonProfiles->DefCustomerGroup : QString();
    if (!group.isEmpty()) {
        row->setValue(u"CGroup"_s, Variant(group));
        const RecordsetPtr groupRow = db_.CustomerGroup(group);
        if (hasRow(groupRow).value_or(false)) {
            row->setValue(u"cCredit"_s, groupRow->value(u"cgCredit"_s));
            row->setValue(u"cExpirationDays"_s, groupRow->value(u"cgExpirationDays"_s));
        }
    }
    account.stored = row->update();
    if (!account.stored)
        row->cancelUpdate();
    return account;
}

Expected<QString> SuiteBilling::GenerateQLTCustomerID(QString& SuiteID)
{
    const Expected<Account> account = createAccount(SuiteID);
    if (!account)
        return Unexpected(account.error());
    return account->id;
}

void SuiteBilling::setLiveAccount(const QString& wsName, const QString& account)
{
    if (const auto ws = hub_.Item(wsName))
        ws->QLTCustomerID = account;
}

// A suite whose accounts' ids could not be stored checks in no workstation:
// the first account tells, before anything is written.
Expected<void> SuiteBilling::assignAccounts(const QString& suite, bool checkIn)
{
    const RecordsetPtr rows = db_.Workstations();
    for (; !rows->eof(); rows->moveNext()) {
        // A workstation without a suite (no value or an empty text) belongs to none.
        const Variant rowSuite = rows->value(u"wsSuite"_s);
        if (rowSuite.isNull() || textOf(rowSuite).isEmpty() || textOf(rowSuite) != suite)
            continue;
        const QString wsName = textOf(rows->value(u"wsName"_s));
        QString account;
        if (checkIn) {
            const Expected<Account> created = createAccount(suite);
            if (!created)
                return Unexpected(created.error());
            // An account that was not stored is not handed to the workstation.
            if (!created->stored)
                continue;
            account = created->id;
        } else {
            const RecordsetPtr customer = db_.customer(textOf(rows->value(u"wsQLTCustomerID"_s)));
            if (hasRow(customer).value_or(false) && customer->setValue(u"cEnabled"_s, Variant(false)))
                customer->update();
        }
        rows->setValue(u"wsQLTCustomerID"_s, Variant(account));
        rows->update();
        setLiveAccount(wsName, account);
    }
    return {};
}

Expected<void> SuiteBilling::CheckIn(QString& SuiteID)
{
    return assignAccounts(SuiteID, true);
}

void SuiteBilling::CheckOut(QString& SuiteID)
{
    (void)assignAccounts(SuiteID, false); // a check-out makes no account, so nothing refuses it
}

} // namespace ov
