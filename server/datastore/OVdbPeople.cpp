// The look-up of ids that people type (customers, employees, privileged
// users) beyond the store's comparison, which folds only ASCII letters. The
// indexed look-up stays the way in; when it finds nothing, the id's other
// spellings are looked up through the same index (the key's, which every
// program writing the file keeps), so an id that does not exist costs a few
// look-ups, never a scan of the table.

#include "server/datastore/OVdb.h"

#include "common/automation/Conversions.h"
#include "server/datastore/StoredName.h"

namespace ov {

using namespace Qt::Literals::StringLiterals;

namespace {

// The most spellings of an id's first characters looked up one by one.
constexpr int MostSpellings = 16;

struct PeopleStatements {
    QString exact;
    // The rows of one spelling, and of ids beginning with one (the key
    // compares ASCII letters without case, as the store does).
    QString equal;
    QString beginning;
};

PeopleStatements statementsFor(const QString& table, const QString& id)
{
    return {u"SELECT %2 FROM %1 WHERE %2 = :pID"_s.arg(table, id),
            u"SELECT rowid, %2 FROM %1 WHERE %2 = :pID"_s.arg(table, id),
            u"SELECT rowid, %2 FROM %1 WHERE %2 >= :pLow AND %2 < :pHigh"_s.arg(table, id)};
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

// Above every text that begins with `start` (but one going on with the last
// character there is).
QString pastEvery(const QString& start)
{
    return start + QString::fromUcs4(U"\U0010FFFF", 1);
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
    const PeopleStatements& statements = statementsOf(static_cast<int>(table));
    const StoredName::Spellings spellings = StoredName::spellingsInStore(id, MostSpellings);
    std::optional<std::pair<double, QString>> first; // the rowid and id of the first found
    for (const QString& spelling : spellings.texts) {
        const RecordsetPtr rows = spellings.whole
            ? runReader(statements.equal, {{u"pID"_s, ParameterType::Text, spelling}})
            : runReader(statements.beginning, {{u"pLow"_s, ParameterType::Text, spelling},
                                               {u"pHigh"_s, ParameterType::Text, pastEvery(spelling)}});
        if (!rows->isOpen())
            return std::nullopt;
        for (; !rows->eof(); rows->moveNext()) {
            const double rowid = toDouble(rows->value(0)).value_or(0);
            const QString stored = textOf(rows->value(1));
            if ((!first || rowid < first->first) && StoredName::same(stored, id))
                first = std::make_pair(rowid, stored);
        }
        if (rows->fetchFailed())
            return std::nullopt;
    }
    if (!first)
        return std::nullopt;
    return first->second;
}

} // namespace ov
