/*
 * Presents recordsets and their field objects to late-bound callers by name. The member tables map
 * names to small functions, and shared helpers turn the C++ results, false or Empty with
 * lastError() set, into the failures such callers are told of. Reads of the position or a value,
 * and moves, first ask whether the statement failed; reads of the position also ask afterwards
 * whether fetching the rows failed. Field objects are made on demand and remembered weakly by the
 * recordset. The role functions tell script engines which members step, test or read a cursor.
 */
#include "common/automation/Conversions.h"
#include "server/datastore/Field.h"
#include "server/datastore/Recordset.h"

#include <functional>
#include <optional>

namespace ov {

namespace {

constexpr std::int32_t StateClosed = 0;
constexpr std::int32_t StateOpen = 1;

DispatchResult failed(const Failure& e)
{
    return DispatchResult::failure(e);
}

// A call whose C++ form answers true or false: to the caller a procedure
// that gives nothing, or fails with why.
template <class T>
Expected<void> done(T& self, bool ok)
{
    if (ok)
        return {};
    // The operation ran while the arguments were evaluated, before this body began, so lastError()
    // is the one it left.
    return Unexpected(self.lastError());
}

// A recordset whose statement failed answers every read and move with that
// statement's own number and text, as a failure to fetch its rows does: a
// failed statement never reads as done, nor as no rows.
std::optional<DispatchResult> statementFailure(const Recordset& rs)
{
    if (rs.statementFailed())
        return failed(rs.statementError());
    return std::nullopt;
}

// A read of where the cursor stands, or why the rows could not be fetched.
template <class Read>
DispatchResult fetched(Recordset& rs, Read read)
{
    if (auto failure = statementFailure(rs))
        return *failure;
    // The read comes before the fetch check because it may be what fetches the rows, and after a
    // failed fetch EOF is an ordinary true. Checked earlier, the failure would pass for an empty
    // recordset.
    const auto value = std::invoke(read, rs);
    if (rs.fetchFailed())
        return failed(rs.lastError());
    return DispatchResult(Variant(value));
}

// Takes the move as a member pointer so that it runs only once the statement check has passed.
Expected<void> moved(Recordset& rs, bool (Recordset::*move)())
{
    if (rs.statementFailed())
        return Unexpected(rs.statementError());
    return done(rs, (rs.*move)());
}

// Reads by position when the field is a number that converts to a Long, otherwise by its text: 0
// asks for the first column, "bAmount" for the column of that name.
DispatchResult readValue(Recordset& rs, const Variant& field)
{
    if (auto failure = statementFailure(rs))
        return *failure;
    const auto index = field.isNumeric() ? toLong(field) : std::nullopt;
    const Variant v = index ? rs.value(int(*index)) : rs.value(textOf(field));
    // Only Empty means failure. A NULL in the column arrives as Null and is passed on as a value.
    if (v.isEmpty())
        return failed(rs.lastError());
    return DispatchResult(v);
}

// Chooses between position and name just as readValue does, so that reading and setting with the
// same argument reach the same column. The reason for a false is left in lastError(), where done()
// picks it up.
bool writeValue(Recordset& rs, const Variant& field, const Variant& value)
{
    const auto index = field.isNumeric() ? toLong(field) : std::nullopt;
    return index ? rs.setValue(int(*index), value) : rs.setValue(textOf(field), value);
}

// An unknown name and a position out of range end alike: fieldIndex gives -1 for the name,
// fieldObject gives null for -1, and the null becomes ItemNotFound. The failure is built here
// because that path sets no lastError().
DispatchResult fieldOrFailure(const Fields& fields, const Variant& nameOrIndex)
{
    if (auto failure = statementFailure(*fields.recordset()))
        return *failure;
    auto field = fields.item(nameOrIndex);
    if (!field)
        return DispatchResult::failure(StoreErrors::ItemNotFound, QStringLiteral("Item cannot be found in the collection."),
                                       QStringLiteral("Orvane.Fields"));
    return DispatchResult(Variant(DispatchPtr(field)));
}

using Role = RowCursor::Role;

// The role of a member among those named, by name without regard to case.
Role roleAmong(const QString& member, std::initializer_list<std::pair<const char*, Role>> roles)
{
    for (const auto& [name, role] : roles)
        if (member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return role;
    return Role::None;
}

// The recordset must already be owned by a shared pointer, as shared_from_this() throws otherwise;
// a constructor cannot call this.
std::shared_ptr<Recordset> self(Recordset& rs)
{
    return std::static_pointer_cast<Recordset>(rs.shared_from_this());
}

} // namespace

std::shared_ptr<Field> Fields::item(const Variant& nameOrIndex) const
{
    const auto number = nameOrIndex.isNumeric() ? toLong(nameOrIndex) : std::nullopt;
    const int index = number ? int(*number) : recordset_->fieldIndex(textOf(nameOrIndex));
    return recordset_->fieldObject(index);
}

// Only a weak pointer is kept, because the Fields object is handed a shared pointer to this
// recordset and a strong one here could let the two keep each other alive. After the last caller
// lets go, the next call makes a new object.
std::shared_ptr<Fields> Recordset::fieldsObject()
{
    auto fields = fieldsObject_.lock();
    if (!fields) {
        fields = std::make_shared<Fields>(self(*this));
        fieldsObject_ = fields;
    }
    return fields;
}

std::shared_ptr<Field> Recordset::fieldObject(int index)
{
    if (index < 0 || index >= fieldCount())
        return nullptr;
    // Grows to one empty slot per column on first use, so that the index checked above lies inside
    // the list.
    if (std::size_t(index) >= fieldObjects_.size())
        fieldObjects_.resize(std::size_t(fieldCount()));
    auto field = fieldObjects_[std::size_t(index)].lock();
    if (!field) {
        field = std::make_shared<Field>(self(*this), index);
        fieldObjects_[std::size_t(index)] = field;
    }
    return field;
}

// A recordset without columns (its statement wrote, or failed) has nothing to
// read ahead: to a script engine it is an object like any other, which costs
// a page far less to hold than a cursor.
DispatchPtr Recordset::cursorObject()
{
    if (columns_.empty())
        return nullptr;
    return shared_from_this();
}

// rs.EOF, rs.MoveNext(), rs("name") and rs.Collect("name"), rs.Fields and rs.Fields("name").
RowCursor::Role Recordset::cursorRole(const QString& member) const
{
    // The empty name is the default member, so its role must match that of Collect, which
    // members() makes the default. Names not listed, such as Update, get None.
    return roleAmong(member, {{"EOF", Role::AtEnd},
                              {"MoveNext", Role::Next},
                              {"", Role::Value},
                              {"Collect", Role::Value},
                              {"Fields", Role::Columns},
                              {"BOF", Role::Reads},
                              {"RecordCount", Role::Reads},
                              {"State", Role::Reads}});
}

RowCursor::Role Fields::cursorRole(const QString& member) const
{
    // The default member here is Item, which yields a Field and not its value, hence Columns where
    // a recordset has Value.
    return roleAmong(member, {{"", Role::Columns}, {"Item", Role::Columns}, {"Count", Role::Reads}});
}

RowCursor::Role Field::cursorRole(const QString& member) const
{
    return roleAmong(member, {{"", Role::Value}, {"Value", Role::Value}, {"Name", Role::Reads}});
}

const MemberTable<Field>& Field::members()
{
    // Built once and shared by all fields, so the functions take their object as an argument and
    // capture nothing.
    static const MemberTable<Field> table = MemberTable<Field>(QStringLiteral("Field"))
        .get(QStringLiteral("Name"), &Field::name)
        .get(QStringLiteral("Value"), [](Field& f) {
            const Variant v = f.value();
            return v.isEmpty() ? failed(f.recordset()->lastError()) : DispatchResult(v);
        })
        .let(QStringLiteral("Value"), [](Field& f, const Variant& value) {
            return done(*f.recordset(), f.setValue(value));
        })
        .defaultMember(QStringLiteral("Value"));
    return table;
}

const MemberTable<Fields>& Fields::members()
{
    static const MemberTable<Fields> table = MemberTable<Fields>(QStringLiteral("Fields"))
        .get(QStringLiteral("Count"), [](Fields& f) { return std::int32_t(f.count()); })
        .get(QStringLiteral("Item"), [](Fields& f, const Variant& nameOrIndex) { return fieldOrFailure(f, nameOrIndex); })
        .defaultMember(QStringLiteral("Item"));
    return table;
}

const MemberTable<Recordset>& Recordset::members()
{
    // State does not go through fetched(): after a failed statement it still answers, with 0,
    // while EOF fails with the statement's error.
    static const MemberTable<Recordset> table = MemberTable<Recordset>(QStringLiteral("Recordset"))
        .get(QStringLiteral("EOF"), [](Recordset& rs) { return fetched(rs, &Recordset::eof); })
        .get(QStringLiteral("BOF"), [](Recordset& rs) { return fetched(rs, &Recordset::bof); })
        .get(QStringLiteral("RecordCount"),
             [](Recordset& rs) { return fetched(rs, [](Recordset& r) { return std::int32_t(r.recordCount()); }); })
        .get(QStringLiteral("State"), [](Recordset& rs) { return rs.isOpen() ? StateOpen : StateClosed; })
        .method(QStringLiteral("MoveFirst"), [](Recordset& rs) { return moved(rs, &Recordset::moveFirst); })
        .method(QStringLiteral("MoveNext"), [](Recordset& rs) { return moved(rs, &Recordset::moveNext); })
        .method(QStringLiteral("MovePrevious"), [](Recordset& rs) { return moved(rs, &Recordset::movePrevious); })
        .method(QStringLiteral("MoveLast"), [](Recordset& rs) { return moved(rs, &Recordset::moveLast); })
        .method(QStringLiteral("AddNew"), [](Recordset& rs) { return done(rs, rs.addNew()); })
        .method(QStringLiteral("Update"), [](Recordset& rs) { return done(rs, rs.update()); })
        .method(QStringLiteral("CancelUpdate"), [](Recordset& rs) { return done(rs, rs.cancelUpdate()); })
        .method(QStringLiteral("Delete"), [](Recordset& rs) { return done(rs, rs.deleteCurrent()); })
        .method(QStringLiteral("Close"), &Recordset::close)
        // rs.Fields is the collection; rs.Fields("name") the field itself.
        .get(QStringLiteral("Fields"),
             [](Recordset& rs, const Variant& nameOrIndex) {
                 // Held in a local for the whole call, since the recordset keeps only a weak
                 // pointer and fieldOrFailure works on a reference.
                 auto fields = rs.fieldsObject();
                 if (nameOrIndex.isMissing())
                     return DispatchResult(Variant(DispatchPtr(fields)));
                 return fieldOrFailure(*fields, nameOrIndex);
             },
             defaults(Variant::missing()))
        // rs("name") and rs.Collect("name") read and set the value directly.
        .get(QStringLiteral("Collect"), readValue)
        .let(QStringLiteral("Collect"), [](Recordset& rs, const Variant& field, const Variant& value) {
            return done(rs, writeValue(rs, field, value));
        })
        .defaultMember(QStringLiteral("Collect"));
    return table;
}

} // namespace ov
