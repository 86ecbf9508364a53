#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/ActiveShiftSource.h"
#include "server/datastore/Command.h"
#include "server/datastore/Connection.h"
#include "server/datastore/Recordset.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace ov {

class OVdb;
using OVdbPtr = std::shared_ptr<OVdb>;

// The server's one gateway to its database: the connection, one method per
// statement, and the event log. It keeps no state besides the two connections.
//
// Statement methods are declared here, grouped by family, and defined in one
// file per family (OVdbBills.cpp, OVdbCustomers.cpp, OVdbShifts.cpp,
// OVdbCatalogues.cpp, OVdbSynchronization.cpp), each of which also registers
// its members for late-bound callers (addBillMembers, ...). A statement method
// is a fixed text run through runReader, runWriter or runSingleValue:
//
//   RecordsetPtr OVdb::Bill(std::int32_t pBill)
//   {
//       return runReader(u"SELECT * FROM Bills WHERE bID = :pBillID"_s,
//                        {{u"pBillID"_s, ParameterType::Long, pBill}});
//   }
//
// Failures never reach the caller: a reader returns a recordset that is not
// open, a writer does nothing, a single-value reader returns its fallback.
class OVdb : public Dispatchable<OVdb> {
public:
    // The database file in the program folder.
    static constexpr const char* DatabaseFileName = "ov2004.mdb";

    // The gateway on the program folder's database (created with the schema
    // when missing); null with `error` set when the file cannot be used.
    static OVdbPtr openProgramDatabase(StoreError& error);
    // The gateway on a given file, with the same rules.
    static OVdbPtr openDatabase(const QString& file, StoreError& error);

    ConnectionPtr cnn = Connection::create();
    ConnectionPtr cnhtm = Connection::create(); // never opened by the server

    void setActiveShiftSource(const ActiveShiftSource* source) { shiftSource_ = source; }

    CommandPtr CreateCommand(const QString& cmdText);
    RecordsetPtr CreateRecordset(const CommandPtr& cmd);
    static bool EmptyRecordset(const RecordsetPtr& rst);
    void WriteLog(const QString& sWorkstation, const QString& sEvent);

    // --- Bills and bill lines ---
    RecordsetPtr Bill(std::int32_t pBill);
    void CloseBill(std::int32_t pID);
    std::int32_t MaxBillID();

    static const MemberTable<OVdb>& members();

private:
    // The connection a statement runs on; `pages` picks cnhtm when it is open.
    const ConnectionPtr& connectionFor(bool pages = false) const;
    RecordsetPtr runReader(const QString& text, std::initializer_list<Parameter> parameters = {},
                           std::initializer_list<std::pair<QString, ColumnKind>> computed = {},
                           bool pages = false);
    void runWriter(const QString& text, std::initializer_list<Parameter> parameters = {});
    // The named column of the first row, Empty when the statement failed,
    // returned no row or the column is Null.
    Variant runSingleValue(const QString& text, const QString& column,
                           std::initializer_list<Parameter> parameters = {},
                           std::initializer_list<std::pair<QString, ColumnKind>> computed = {});

    static void addCoreMembers(MemberTable<OVdb>& table);
    static void addBillMembers(MemberTable<OVdb>& table);

    const ActiveShiftSource* shiftSource_ = nullptr;
};

} // namespace ov
