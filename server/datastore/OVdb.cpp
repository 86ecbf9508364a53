/*
 * Opens the database file and provides the helpers that statement methods run through. Each helper
 * builds a command on a connection and sets its parameters, then either opens a recordset or
 * executes. Readers report failure as a recordset that is not open, writers as an error value.
 * Writers stay on cnn, because the changed-row count and the new key are asked of that same
 * connection straight afterwards.
 */
#include "server/datastore/OVdb.h"

#include "common/automation/Conversions.h"
#include "common/automation/OutsideCall.h"
#include "common/settings/ProgramFolder.h"
#include "server/datastore/ChangedRows.h"
#include "server/datastore/DatabaseFile.h"
#include "server/datastore/DatabaseFileMode.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

Expected<OVdbPtr> OVdb::openProgramDatabase()
{
    return openDatabase(ProgramFolder::file(QString::fromLatin1(DatabaseFileName)));
}

Expected<OVdbPtr> OVdb::openDatabase(const QString& file)
{
    // The lines are held back until the database is open, since the event log they go to is a
    // table inside it.
    const QStringList tightened = DatabaseFileMode::tighten(file);
    auto db = std::make_shared<OVdb>();
    // An early return drops the new gateway, so a caller never receives one whose cnn failed to
    // open.
    const Expected<void> opened = DatabaseFile::openOrCreate(*db->cnn, file);
    if (!opened)
        return Unexpected(opened.error());
    // No shift source is set on a new gateway, so WriteLog files these rows under shift 0.
    for (const QString& line : tightened)
        db->WriteLog(u"Server"_s, line);
    return db;
}

const ConnectionPtr& OVdb::connectionFor(bool pages) const
{
    // cnhtm can be null, as a late-bound caller may set it to Nothing, so the pointer is tested
    // before isOpen(). Null or closed, page reads fall back to cnn.
    return pages && cnhtm && cnhtm->isOpen() ? cnhtm : cnn;
}

CommandPtr OVdb::CreateCommand(const QString& cmdText)
{
    return Command::create(cnn, cmdText);
}

RecordsetPtr OVdb::CreateRecordset(const CommandPtr& cmd)
{
    auto rs = Recordset::create();
    // The outcome of the open is not returned; callers learn of a failure from isOpen() or
    // EmptyRecordset.
    rs->open(cmd);
    return rs;
}

bool OVdb::EmptyRecordset(const RecordsetPtr& rst)
{
    // eof alone would not do: a recordset read past its last row has eof but not bof, and still
    // counts as holding rows.
    return !rst || !rst->isOpen() || (rst->eof() && rst->bof());
}

void OVdb::WriteLog(const QString& sWorkstation, const QString& sEvent)
{
    // A log that cannot be written has nowhere to tell of it.
    (void)writeLogRow(sWorkstation, sEvent, shiftSource_ ? shiftSource_->ActiveShift() : 0);
}

Expected<void> OVdb::writeLogRow(const QString& sWorkstation, const QString& sEvent, std::int32_t shift)
{
    const Expected<int> inserted =
        runWriter(u"INSERT INTO EventLog (elActiveShift, elWorkstation, elEvent) VALUES (:pShift, :pWorkstation, :pMsg)"_s,
                  {{u"pShift"_s, ParameterType::Long, shift},
                   {u"pWorkstation"_s, ParameterType::Text, sWorkstation},
                   {u"pMsg"_s, ParameterType::Text, sEvent}});
    return exactlyOne(inserted, u"EventLog"_s);
}

RecordsetPtr OVdb::runReader(const QString& text, std::initializer_list<Parameter> parameters,
                             std::initializer_list<std::pair<QString, ColumnKind>> computed, bool pages)
{
    auto command = Command::create(connectionFor(pages), text);
    command->setParameters(parameters); // a parameter that did not take its value fails the open
    // Kinds have to be on the command before CreateRecordset opens it.
    for (const auto& [column, kind] : computed)
        command->declareColumn(column, kind);
    return CreateRecordset(command);
}

Expected<int> OVdb::runWriter(const QString& text, std::initializer_list<Parameter> parameters)
{
    // The span only points into the list's array, which lives as long as the caller's expression;
    // it may be used during the call but not stored.
    return runWriter(text, std::span<const Parameter>(parameters.begin(), parameters.size()));
}

Expected<int> OVdb::runWriter(const QString& text, std::span<const Parameter> parameters)
{
    auto command = Command::create(cnn, text);
    command->setParameters(parameters); // a parameter that did not take its value fails the execute
    if (!command->execute())
        return Unexpected(command->lastError());
    // A count of 0 is still a success: the statement ran and changed no row. Callers who need a
    // row changed must check the number.
    return cnn->changedRows();
}

Expected<std::int32_t> OVdb::runInsert(const QString& text, std::initializer_list<Parameter> parameters)
{
    return runInsert(text, std::span<const Parameter>(parameters.begin(), parameters.size()));
}

Expected<std::int32_t> OVdb::runInsert(const QString& text, std::span<const Parameter> parameters)
{
    const Expected<int> added = runWriter(text, parameters);
    if (!added)
        return Unexpected(added.error());
    // Has to follow the insert directly, as another insert on cnn would replace the key.
    return cnn->lastInsertedKey();
}

Variant OVdb::runSingleValue(const QString& text, const QString& column, std::initializer_list<Parameter> parameters,
                             std::initializer_list<std::pair<QString, ColumnKind>> computed)
{
    auto rs = runReader(text, parameters, computed);
    if (EmptyRecordset(rs))
        return {};
    const Variant value = rs->value(column);
    // The row test above is not enough: MAX over an empty table gives one row holding Null, which
    // becomes Empty here like a missing row.
    return value.isNull() ? Variant() : value;
}

namespace {

// Null stands both for a value that is no object and for an object of another type.
template <class T>
std::shared_ptr<T> objectArgument(const Arguments& args, std::size_t index)
{
    const Variant& v = argumentAt(args, index);
    return v.isObject() ? std::dynamic_pointer_cast<T>(v.asObject()) : nullptr;
}

Variant objectOrNothing(DispatchPtr object)
{
    return object ? Variant(std::move(object)) : Variant::null();
}

// Every bill, logon and log line goes through these connections: the server's
// own code and its page scripts may replace them, a caller from outside may not.
DispatchResult replaceConnection(ConnectionPtr& connection, const Arguments& args)
{
    if (OutsideCall::inProgress())
        return DispatchResult::failure(DispatchErrors::PermissionDenied, u"Permission denied"_s, u"OVdb"_s);
    connection = objectArgument<Connection>(args, 0);
    return DispatchResult();
}

} // namespace

void OVdb::addCoreMembers(MemberTable<OVdb>& table)
{
    // The connection setters return a DispatchResult, so that a refused replacement reaches the
    // caller as an error.
    table
        .get(u"cnn"_s, [](OVdb& db, Arguments&) { return DispatchResult(objectOrNothing(db.cnn)); })
        .set(u"cnn"_s, [](OVdb& db, Arguments& a) { return replaceConnection(db.cnn, a); })
        .get(u"cnhtm"_s, [](OVdb& db, Arguments&) { return DispatchResult(objectOrNothing(db.cnhtm)); })
        .set(u"cnhtm"_s, [](OVdb& db, Arguments& a) { return replaceConnection(db.cnhtm, a); })
        .method(u"CreateCommand"_s, &OVdb::CreateCommand)
        .method(u"CreateRecordset"_s, &OVdb::CreateRecordset)
        // Null, Nothing or any value that is no recordset counts as empty.
        .method(u"EmptyRecordset"_s, [](OVdb&, const Variant& rst) {
            return EmptyRecordset(rst.isObject() ? std::dynamic_pointer_cast<Recordset>(rst.asObject()) : nullptr);
        })
        .method(u"WriteLog"_s, &OVdb::WriteLog);
}

const MemberTable<OVdb>& OVdb::members()
{
    static const MemberTable<OVdb> table = [] {
        MemberTable<OVdb> t(u"OVdb"_s);
        // Late-bound callers reach only what these functions register, so a new statement method
        // meant for scripts also needs an entry in its family's function.
        addCoreMembers(t);
        addBillMembers(t);
        addShiftMembers(t);
        addCatalogueMembers(t);
        addLanguageMembers(t);
        addCustomerMembers(t);
        addSynchronizationMembers(t);
        return t;
    }();
    return table;
}

} // namespace ov
