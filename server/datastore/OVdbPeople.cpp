// The look-up of ids that people type (customers, employees, privileged
// users) beyond the store's comparison, which folds only ASCII letters. The
// indexed look-up stays the way in; the scan runs only when it finds nothing.

#include "server/datastore/OVdb.h"

#include "common/automation/Conversions.h"
#include "server/datastore/StoredName.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

struct PeopleStatements {
    QString exact;
    // The folded id's row (an id whose letters beyond ASCII fold into ASCII
    // ones) and every id holding a character beyond ASCII (fewer characters
    // than bytes).
    QString candidates;
};

PeopleStatements statementsFor(const QString& table, const QString& id)
{
    return {u"SELECT %2 FROM %1 WHERE %2 = :pID"_s.arg(table, id),
            u"SELECT %2 FROM %1 WHERE %2 = :pFolded OR length(%2) < length(CAST(%2 AS BLOB)) ORDER BY rowid"_s.arg(
                table, id)};
}

const PeopleStatements& statementsOf(int table)
{
    static const PeopleStatements all[] = {
        statementsFor(u"Customers"_s, u"cID"_s),
        statementsFor(u"Employees"_s, u"empID"_s),
        statementsFor(u"PrivilegedUsers"_s, u"empID"_s),
    };
    return all[table];
}

} // namespace

RecordsetPtr OVdb::readPerson(PeopleTable table, const QString& text, const QString& id)
{
    RecordsetPtr rows = runReader(text, {{u"pID"_s, ParameterType::Text, id}});
    if (!rows->isOpen() || !rows->eof())
        return rows;
    const std::optional<QString> stored = sameIdBeyondStore(table, id);
    return stored ? runReader(text, {{u"pID"_s, ParameterType::Text, *stored}}) : rows;
}

QString OVdb::idAsStored(PeopleTable table, const QString& id)
{
    const RecordsetPtr exact =
        runReader(statementsOf(static_cast<int>(table)).exact, {{u"pID"_s, ParameterType::Text, id}});
    if (!exact->isOpen())
        return id;
    if (!exact->eof())
        return textOf(exact->value(0));
    return sameIdBeyondStore(table, id).value_or(id);
}

std::optional<QString> OVdb::sameIdBeyondStore(PeopleTable table, const QString& id)
{
    const RecordsetPtr rows = runReader(statementsOf(static_cast<int>(table)).candidates,
                                        {{u"pFolded"_s, ParameterType::Text, id.toCaseFolded()}});
    if (!rows->isOpen())
        return std::nullopt;
    for (; !rows->eof(); rows->moveNext()) {
        const QString stored = textOf(rows->value(0));
        if (StoredName::same(stored, id))
            return stored;
    }
    return std::nullopt;
}

} // namespace ov
