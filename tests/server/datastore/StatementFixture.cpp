/*
 * Builds an INSERT from a row's columns, binding each value to a placeholder named after its
 * column, and reads results and change counts over the same connection the gateway uses.
 */
#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Command.h"

#include <QStringList>

#include <sqlite3.h>

namespace ov::test {

void StatementFixture::insert(const QString& table, Row values)
{
    QStringList columns;
    QStringList names;
    for (const auto& [column, value] : values) {
        columns << column;
        names << u':' + column;
    }
    auto command = Command::create(db->cnn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, columns.join(u','), names.join(u',')));
    for (const auto& [column, value] : values)
        ASSERT_TRUE(command->setParameter(column, ParameterType::Variant, value)) << column.toStdString();
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(command->execute()) << command->lastError().toString().toStdString();
}

Variant StatementFixture::scalar(const QString& sql)
{
    // A query that fails reads as Empty too, just like one without rows.
    auto rows = db->cnn->execute(sql);
    if (!rows || !rows->isOpen() || rows->eof())
        return {};
    return rows->value(0);
}

int StatementFixture::changesSoFar() const
{
    // SQLite counts from the opening of the connection, so compare two readings.
    return sqlite3_total_changes(db->cnn->handle());
}

AutomationDate StatementFixture::at(int year, int month, int day, int hour, int minute)
{
    // The date must exist, since the result is dereferenced unchecked.
    return *AutomationDate::fromCivil(year, month, day, hour, minute);
}

} // namespace ov::test
