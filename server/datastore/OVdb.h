#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/ActiveShiftSource.h"
#include "server/datastore/BillRows.h"
#include "server/datastore/Command.h"
#include "server/datastore/Connection.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/StoreError.h"
#include "server/datastore/TableColumns.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace ov {

class OVdb;
using OVdbPtr = std::shared_ptr<OVdb>;

// The server's one gateway to its database: the connection, one method per
// statement, and the event log. It keeps no state besides the two connections.
//
// Statement methods are declared here, grouped by family, and defined in one
// file per family (OVdbBills.cpp, OVdbBillWrites.cpp, OVdbHubWrites.cpp,
// OVdbCustomers.cpp, OVdbShifts.cpp, OVdbCatalogues.cpp, OVdbLanguages.cpp,
// OVdbSynchronization.cpp); the file of a late-bound family also registers
// its members for late-bound callers (addBillMembers,
// ...; the table reads each argument from the method's parameter type). A
// statement method is a fixed text run through runReader, runWriter or
// runSingleValue:
//
//   RecordsetPtr OVdb::Bill(std::int32_t pBill)
//   {
//       return runReader(u"SELECT * FROM Bills WHERE bID = :pBillID"_s,
//                        {{u"pBillID"_s, ParameterType::Long, pBill}});
//   }
//
// A reader that fails returns a recordset that is not open, a single-value
// reader its fallback: that is the form late-bound callers and pages get.
// The server's own code tells a failed reader from an empty one through
// rowsOf (ReaderRows.h); the readers only the server runs give that result
// themselves. A writer gives the number of rows it changed, or the
// error that stopped it, so that a caller who must know whether the write
// took effect can tell; late-bound callers get nothing back from a writer.
class OVdb : public Dispatchable<OVdb> {
public:
    // The database file in the program folder.
    static constexpr const char* DatabaseFileName = "ov2004.mdb";

    // The gateway on the program folder's database (created with the schema
    // when missing), or why the file cannot be used.
    static Expected<OVdbPtr> openProgramDatabase();
    // The gateway on a given file, with the same rules.
    static Expected<OVdbPtr> openDatabase(const QString& file);

    ConnectionPtr cnn = Connection::create();
    ConnectionPtr cnhtm = Connection::create(); // never opened by the server

    void setActiveShiftSource(const ActiveShiftSource* source) { shiftSource_ = source; }
    const ActiveShiftSource* activeShiftSource() const { return shiftSource_; }

    CommandPtr CreateCommand(const QString& cmdText);
    RecordsetPtr CreateRecordset(const CommandPtr& cmd);
    static bool EmptyRecordset(const RecordsetPtr& rst);
    // The pages' form: a failed insert leaves no trace.
    void WriteLog(const QString& sWorkstation, const QString& sEvent);
    // The same row for a shift given by the caller (a row written later than
    // it happened); done, or the insert's failure.
    Expected<void> writeLogRow(const QString& sWorkstation, const QString& sEvent, std::int32_t shift);

    // --- Bills and bill lines ---
    Expected<int> MakeAllBills();
    RecordsetPtr Bill(std::int32_t pBill);
    RecordsetPtr OpenBills();
    Expected<int> CloseBill(std::int32_t pID);
    Expected<int> BillPayment(std::int32_t pID, double pAmount, std::int16_t pOpen);
    Expected<int> openBill(std::int32_t pID);
    Expected<int> UpdateBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, double pAwardedPoints);
    Expected<int> MakeBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, const QString& pWSName,
                  std::int16_t pOpen, std::int32_t pSID, const QString& pSite, double pPoints,
                  const QString& pEmployee);
    Expected<int> MakeLoyaltyBill(std::int32_t pID, Currency pAmount, Currency pUnroundedAmount, const QString& pWSName,
                         std::int16_t pOpen, std::int32_t pSID, const QString& pSite, double pPoints,
                         const QString& pEmployee);
    RecordsetPtr RecentBills();
    Expected<int> UpdateBillCredit(std::int32_t pID, double pAmount);
    Expected<int> ResetBillingHistory(const QString& CustomerID);
    Expected<int> toNewShift(std::int32_t pShift);
    RecordsetPtr Bills();
    RecordsetPtr ToSend(std::int32_t pSyncID);
    RecordsetPtr BillDetail(std::int32_t BillId);
    RecordsetPtr BillDetails();
    RecordsetPtr BillingDetailsBill(std::int32_t pBill);
    Expected<int> MakeBillingDetails(std::int32_t pID, const QString& pWSName, std::int32_t pBillDetailID,
                            double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                            Currency pUnroundedAmount, double pPoints);
    Expected<int> MakeLoyaltyBillingDetails(std::int32_t pID, const QString& pWSName, std::int32_t pBillDetailID,
                                   double pServiceQuantity, const QString& pServiceRate, Currency pAmount,
                                   Currency pUnroundedAmount, double pPoints);
    Expected<int> AddBillService(std::int32_t pID, const QString& pWSName, std::int16_t pServiceType,
                        const QString& pServiceID, const QString& pServiceDescription,
                        const QString& pServiceUnit, double ServiceTax, double pServiceQuantity,
                        const QString& pServiceRate, Currency pAmount, double pPoints);
    RecordsetPtr BillServicesAmount(std::int32_t pID, std::int16_t SelectType);
    Expected<int> DeleteService(std::int32_t bdID);
    std::int32_t MaxBillID();
    RecordsetPtr NotBills();
    RecordsetPtr URLStats();

    // --- The server's own bill, settlement and account writes (not late bound) ---
    Expected<RecordsetPtr> billRow(std::int32_t id);
    // Every stored bill still open at the desk, whole rows.
    Expected<RecordsetPtr> openBillRows();
    // The bill's stored-bill flag, customer and start: all that a write of a
    // running bill asks of its row.
    Expected<RecordsetPtr> billFlag(std::int32_t id);
    // The bill's computer-use line (the first, should there be more).
    Expected<RecordsetPtr> computerUseLineOf(std::int32_t billId);
    // The inserts give the new row's key.
    Expected<std::int32_t> addRunningBill(const RunningBillRow& row);
    // The highest bill id the file's sequence or rows have taken (0 for none).
    Expected<std::int32_t> highestBillId();
    // The next new row of Billing takes an id above `id`, whatever the file's
    // sequence said (a file copied over or restored holds an older one).
    Expected<void> keepBillIdsPast(std::int32_t id);
    Expected<int> rewriteRunningBill(std::int32_t id, const RunningBillRow& row);
    Expected<int> saveRunningBill(std::int32_t id, const RunningBillRow& row);
    // The minute's figures in one statement, into the row only while it is
    // the bill's own as the last minute left it: its customer (letter case
    // and all) and its start, running and open. No row changed when it is not.
    Expected<int> saveMinuteOfOwnRunningBill(std::int32_t id, const RunningBillRow& row);
    Expected<std::int32_t> addComputerUseLine(const ComputerUseRow& row);
    Expected<int> rewriteComputerUseLine(std::int32_t lineId, const ComputerUseRow& row);
    Expected<int> saveComputerUseLine(std::int32_t lineId, const ComputerUseRow& row);
    Expected<int> closeStoredBill(std::int32_t id, std::int32_t synchId);
    // Under the row's own id when it has one.
    Expected<std::int32_t> addPaymentRow(const PaymentRow& row);
    Expected<int> storeRunningBill(std::int32_t id, std::int32_t synchId);
    Expected<int> addToCustomerTotals(const QString& customer, double billed, double paid, double points,
                                         double pointsPaid);
    Expected<std::int32_t> addAccountMovement(const AccountMovement& movement);
    Expected<int> resetCustomerTotals(const QString& customer);
    Expected<int> setCustomerPassword(const QString& customer, const QString& password);
    Expected<int> addUrlStat(std::int32_t bill, const QString& customer, const QString& url, const QString& domain,
                                const QString& level1, const QString& level2);
    Expected<std::int32_t> addSuiteRecord(const SuiteRecord& record);
    Expected<int> updateSynchronizationID(const QString& key, std::int32_t value);
    Expected<int> addSynchronizationID(const QString& key, std::int32_t value);
    Expected<int> stampBillLines(std::int32_t billId, std::int32_t synchId, const QString& site);

    // --- The hub's desk lines, loyalty payments, tickets and printers (not late bound) ---
    // The line's service type and amount, when it is a line of that bill.
    Expected<RecordsetPtr> billLine(std::int32_t billId, std::int32_t lineId);
    // With `keepComputerUse` the bill's computer-use line is never removed.
    Expected<int> deleteBillLine(std::int32_t billId, std::int32_t lineId, bool keepComputerUse);
    Expected<std::int32_t> addLoyaltyPaymentBill(const LoyaltyPaymentRow& row);
    Expected<std::int32_t> addLoyaltyPaymentLine(const LoyaltyPaymentLineRow& row);
    // The first activation keeps its date.
    Expected<int> activateLoyaltyPoints(const QString& customer, AutomationDate day);
    Expected<int> addTicketCustomer(const TicketCustomerRow& row);
    // A name the table holds already is refused.
    Expected<int> addPrinter(const QString& name);

    // --- The minute's counters and the catalogue download (not late bound) ---
    // One more minute in `counter` (idleTime or BillingTime) of each named
    // workstation's usage row of the shift, in one statement.
    Expected<int> addUsageMinute(Column counter, std::int32_t shift, const QStringList& wsNames);
    // Removes the rows of a catalogue table whose `keyColumn` holds `key`.
    Expected<int> deleteCatalogueRows(Column table, Column keyColumn, const QString& key);
    // An open recordset of the table without rows, to add rows through.
    Expected<RecordsetPtr> catalogueRowsToAdd(Column table);

    // --- Customers and account movements ---
    RecordsetPtr customers();
    RecordsetPtr customer(const QString& pID);
    // Every customer's id, as stored.
    Expected<QStringList> customerIds();
    RecordsetPtr CustomerBalance(const QString& pCustomer);
    void ActivateAccount(const QString& pID, AutomationDate pActivationDate);
    void ActivateLoyaltyProgram(const QString& pID, AutomationDate pActivationDate);
    void UpdateCustomerTotals(const QString& pID, Currency pTotalAmount, Currency pTotalPayment);
    RecordsetPtr CustomerAccountUpdates();
    RecordsetPtr LastCustomerLogonOld(const QString& cID);
    RecordsetPtr LastCustomerLogon(const QString& cID);
    std::int32_t MaxCAVI();
    RecordsetPtr CustomerLastBill(const QString& cID);
    RecordsetPtr Series(const QString& pID);

    // --- Synchronisation and suite billing ---
    // Rows per batch of the synchronisation readers; rows tied with the last
    // one come along, so that the next batch, asked from the last counter
    // read, loses none.
    static constexpr std::int32_t SynchronizationBatchSize = 50;
    RecordsetPtr GetSynchronizationIDs(const QString& pRecordType);
    RecordsetPtr BillsForSynchronization(std::int32_t pSynchID);
    RecordsetPtr CAUpdatesForSynchronization(std::int32_t pSynchID);
    RecordsetPtr CustomerForSynchronization(std::int32_t pSynchID);
    RecordsetPtr QLTLastBill(const QString& cID);
    RecordsetPtr QLTBills();
    RecordsetPtr QLTBill(std::int32_t bID);
    RecordsetPtr QLTUnpostedBills(std::int32_t NoOfBills);
    std::int32_t NumOfUnpostedBills();
    std::int32_t QLTLastSuiteCustomer(const QString& sID);

    // --- Shifts, server sessions, usage, options, employees, pages, status columns ---
    // The rows changed, or the first error (both statements run).
    Expected<int> CloseAllOpenShifts();
    RecordsetPtr Shifts();
    RecordsetPtr Employee(const QString& pID);
    RecordsetPtr Employees();
    RecordsetPtr getOption(const QString& pOptionName);
    RecordsetPtr Usage(std::int32_t pShift, const QString& pWSName);
    RecordsetPtr ActiveShift(std::int32_t pID);
    RecordsetPtr PrivilegedUser(const QString& pID);
    Expected<int> AddNewServerSession(std::int32_t pID, const QString& pEmployee);
    Expected<int> CloseServerSession();
    RecordsetPtr ActiveSession(std::int32_t pID);
    void CloseAllOpenSessions();
    RecordsetPtr getFieldSetting(const QString& pSettingID);
    RecordsetPtr wsUsage();
    RecordsetPtr htmlPages();
    RecordsetPtr htmlPage(const QString& pageName);

    // --- Catalogues: groups, workstations, price lists, profiles, applications, services ---
    RecordsetPtr CustomerGroups();
    RecordsetPtr CustomerGroup(const QString& cgId);
    RecordsetPtr cgwg();
    RecordsetPtr cgDisallowedApplications();
    RecordsetPtr cgDisallowedUrls();
    RecordsetPtr cgHappyHours();
    RecordsetPtr cgwgDisallowedApplications(const QString& CustomerGroup, const QString& WorkstationGroup);
    RecordsetPtr cgwgDisallowedUrls(const QString& CustomerGroup, const QString& WorkstationGroup);
    RecordsetPtr CustomerGroupWorkstationGroups(const QString& pCustomerGroup);
    Variant AllCustomerWorkstationGroups();
    RecordsetPtr CustomerGroupWorkstationGroup(const QString& pCustomerGroup, const QString& pWorkstationGroup);
    Variant cgwgHappyHours(const QString& pCustomerGroup, const QString& pWorkstationGroup);
    RecordsetPtr Applications();
    void AddApplication(const QString& pID, const QString& pdescription);
    RecordsetPtr CleanUpList();
    RecordsetPtr WorkstationGroup(const QString& pID);
    RecordsetPtr WorkstationGroups();
    RecordsetPtr DefaultWorkstationGroup();
    RecordsetPtr Workstations();
    RecordsetPtr VirtualWorkstations();
    RecordsetPtr Workstation(const QString& pWSName);
    RecordsetPtr PriceLists();
    RecordsetPtr PriceList(const QString& pID);
    RecordsetPtr PLDetails();
    RecordsetPtr PriceListDetails(const QString& pPriceList);
    RecordsetPtr SecurityProfiles();
    RecordsetPtr SecurityProfile(const QString& pID);
    RecordsetPtr SPDetails();
    RecordsetPtr SecurityProfileDetails(const QString& pSecurityProfile);
    RecordsetPtr AdvertisementProfiles();
    RecordsetPtr AdProfile(const QString& pID);
    RecordsetPtr AdvertisementProfileDetails();
    RecordsetPtr AdvertisementProfile(const QString& pAdProfile);
    RecordsetPtr Service(const QString& pID);
    RecordsetPtr Services();
    RecordsetPtr ServicePrinting(const QString& pDevice);
    RecordsetPtr Printers();

    // --- Catalogues: languages and their texts ---
    RecordsetPtr lngMessages(const QString& pID);
    RecordsetPtr Messages();
    RecordsetPtr Fonts(const Variant& LangId);
    RecordsetPtr Language(const QString& LangId);
    RecordsetPtr Languages();
    RecordsetPtr LMessages();
    RecordsetPtr ActiveLngMessages(const QString& lmLngId);
    QString ActiveCharset(const QString& lngID);
    RecordsetPtr GetLngMessages();
    RecordsetPtr LanguageMessages(const QString& plmLngId);

    static const MemberTable<OVdb>& members();

private:
    // The tables keyed by an id that people type, matched without regard to
    // the case of any letter (StoredName).
    enum class PeopleTable { Customers, Employees, PrivilegedUsers };
    // The reader's rows for the id, the reader taking it as `pID`: the store's
    // own comparison first, then the row whose id differs only in the case of
    // a letter beyond ASCII. A failed reader is given back as it is.
    RecordsetPtr readPerson(PeopleTable table, const QString& text, const QString& id);
    // The id as its row spells it, the row found as readPerson finds it; the
    // id as given when there is no row or the read fails. Rows filed under a
    // person's id (bills, account movements) take it, so that a page that
    // selects them by the account's own id finds them all.
    QString idAsStored(PeopleTable table, const QString& id);
    // The first row, in store order, whose id is the same as the given one
    // (StoredName::same); none when there is none or the read fails.
    std::optional<QString> sameIdBeyondStore(PeopleTable table, const QString& id);

    // The connection a statement runs on; `pages` picks cnhtm when it is open.
    const ConnectionPtr& connectionFor(bool pages = false) const;
    RecordsetPtr runReader(const QString& text, std::initializer_list<Parameter> parameters = {},
                           std::initializer_list<std::pair<QString, ColumnKind>> computed = {},
                           bool pages = false);
    // The rows changed, or the error.
    Expected<int> runWriter(const QString& text, std::initializer_list<Parameter> parameters = {});
    Expected<int> runWriter(const QString& text, std::span<const Parameter> parameters);
    // The key of the row added, or the error.
    Expected<std::int32_t> runInsert(const QString& text, std::span<const Parameter> parameters);
    Expected<std::int32_t> runInsert(const QString& text, std::initializer_list<Parameter> parameters);
    // The named column of the first row, Empty when the statement failed,
    // returned no row or the column is Null.
    Variant runSingleValue(const QString& text, const QString& column,
                           std::initializer_list<Parameter> parameters = {},
                           std::initializer_list<std::pair<QString, ColumnKind>> computed = {});

    static void addCoreMembers(MemberTable<OVdb>& table);
    static void addBillMembers(MemberTable<OVdb>& table);
    static void addShiftMembers(MemberTable<OVdb>& table);
    static void addCatalogueMembers(MemberTable<OVdb>& table);
    static void addLanguageMembers(MemberTable<OVdb>& table);
    static void addCustomerMembers(MemberTable<OVdb>& table);
    static void addSynchronizationMembers(MemberTable<OVdb>& table);

    // The money and points variants of a bill or bill-line write differ only
    // in the amount columns their text names.
    Expected<int> writeBill(const QString& text, std::int32_t pID, Currency pAmount, Currency pUnroundedAmount,
                   const QString& pWSName, std::int16_t pOpen, std::int32_t pSID, const QString& pSite,
                   double pPoints, const QString& pEmployee);
    Expected<int> writeBillingDetails(const QString& text, std::int32_t pID, const QString& pWSName,
                             std::int32_t pBillDetailID, double pServiceQuantity, const QString& pServiceRate,
                             Currency pAmount, Currency pUnroundedAmount, double pPoints);

    const ActiveShiftSource* shiftSource_ = nullptr;
};

} // namespace ov
