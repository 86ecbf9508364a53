#pragma once

#include "server/datastore/ColumnKind.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ov {

struct ColumnDefinition {
    QString name;
    ColumnKind kind;
    QString defaultValue; // SQL default expression; empty for none
};

struct IndexDefinition {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDefinition {
    QString name;
    std::vector<ColumnDefinition> columns;
    QStringList key;          // empty: the row is found by its rowid
    bool autonumberKey = false; // the single key column is assigned by the database
    std::vector<IndexDefinition> indexes;
};

// A stored query. Columns that come straight from a table take that table's
// kinds; the computed ones are listed here so that reads know their kind.
struct ViewDefinition {
    QString name;
    QString select;
    std::vector<ColumnDefinition> computedColumns;
};

// The one definition of the server database: every table, stored query and
// index, and from them the catalogue of column kinds that reads rely on.
// Names are matched without regard to case, as everywhere in the store.
class Schema {
public:
    static const std::vector<TableDefinition>& tables();
    static const std::vector<ViewDefinition>& views();

    static const TableDefinition* table(const QString& name);
    static const ViewDefinition* view(const QString& name);

    // The kind of a table column.
    static std::optional<ColumnKind> columnKind(const QString& table, const QString& column);
    // The kind of a computed column of a stored query, by the column's name.
    static std::optional<ColumnKind> computedColumnKind(const QString& column);

    // CREATE TABLE, CREATE INDEX and CREATE VIEW statements, in an order that
    // builds an empty database.
    static QStringList createStatements();
};

} // namespace ov
