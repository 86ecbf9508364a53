/*
 * Infers a result column's kind from its name and the table columns its statement reads. The name
 * is first looked up as a column of the tables read, then parsed as an aggregate whose argument
 * goes through the same lookup. A cheaper test on the name alone tells beforehand whether that can
 * succeed.
 */
#include "server/datastore/ComputedColumnKind.h"

#include "server/datastore/Schema.h"

#include <QRegularExpression>
#include <QSet>

#include <set>

namespace ov {

namespace {

// One aggregate of one column, as the engine names an unnamed result column:
// "SUM(bAmount)", "max(b.bTime)", "AVG(DISTINCT \"bAmount\")".
const QRegularExpression& aggregateForm()
{
    // Group 1 is the function and group 2 the column without its table: "SUM(b.bAmount)" gives
    // "SUM" and "bAmount". An expression such as "SUM(a + b)" does not match.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(sum|total|avg|min|max)\s*\(\s*(?:distinct\s+)?)"
                       R"((?:(?:\w+|"[^"]+"|\[[^\]]+\]|`[^`]+`)\s*\.\s*)?)"
                       R"((\w+|"[^"]+"|\[[^\]]+\]|`[^`]+`)\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return form;
}

QString unquoted(const QString& name)
{
    // Testing the opening character is enough, because the pattern admits a quoted name only with
    // its closing mark.
    const bool quoted = name.size() >= 2
                        && (name.front() == u'"' || name.front() == u'[' || name.front() == u'`');
    return quoted ? name.mid(1, name.size() - 2) : name;
}

// Every column name of the schema's tables and the computed ones of its
// stored queries, lower case.
const QSet<QString>& schemaColumnNames()
{
    // Built once, at the first call, and kept for the life of the process.
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const TableDefinition& table : Schema::tables())
            for (const ColumnDefinition& column : table.columns)
                all.insert(column.name.toLower());
        for (const ViewDefinition& view : Schema::views())
            for (const ColumnDefinition& column : view.computedColumns)
                all.insert(column.name.toLower());
        return all;
    }();
    return names;
}

} // namespace

bool ComputedColumnKind::readsCanDecide(const QString& name)
{
    // True only means a kind is possible: "SUM(x)" passes whatever x is, and of() may still find
    // none.
    return schemaColumnNames().contains(name.toLower()) || aggregateForm().match(name).hasMatch();
}

std::optional<ColumnKind> ComputedColumnKind::of(const QString& name, const std::vector<ReadColumn>& reads)
{
    if (const auto named = ofColumnNamed(name, reads))
        return named;
    return ofAggregate(name, reads);
}

std::optional<ColumnKind> ComputedColumnKind::ofColumnNamed(const QString& column,
                                                             const std::vector<ReadColumn>& reads)
{
    // Several columns read from one table must count as one table, whatever the case of its name.
    std::set<QString> tables;
    for (const ReadColumn& read : reads)
        tables.insert(read.table.toLower());
    std::set<ColumnKind> kinds;
    for (const QString& table : tables) {
        if (const auto kind = Schema::columnKind(table, column))
            kinds.insert(*kind);
        // This lookup takes no table, so it is made only when the name read is a stored query.
        if (const auto computed = Schema::view(table) ? Schema::computedColumnKind(column) : std::nullopt)
            kinds.insert(*computed);
    }
    // Two tables that agree leave one kind in the set; none found or a conflict leaves the kind
    // undecided.
    if (kinds.size() != 1)
        return std::nullopt;
    return *kinds.begin();
}

std::optional<ColumnKind> ComputedColumnKind::ofAggregate(const QString& name, const std::vector<ReadColumn>& reads)
{
    const QRegularExpressionMatch match = aggregateForm().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<ColumnKind> argument = ofColumnNamed(unquoted(match.captured(2)), reads);
    const QString function = match.captured(1).toLower();
    if (function == u"min" || function == u"max")
        return argument;
    // A sum or mean of flags, dates or whole numbers is a number of its own.
    if (argument == ColumnKind::Currency)
        return argument;
    return std::nullopt;
}

} // namespace ov
