#pragma once

#include "server/datastore/OVdb.h"

#include <gtest/gtest.h>

#include <QString>

namespace ov::test {

// From now on every `operation` (INSERT, UPDATE or DELETE) on `table` fails,
// as it would on a full disk, so that a test can see what a change keeps when
// one of its writes is refused.
inline ::testing::AssertionResult refuseWrites(OVdb& db, const QString& table, const QString& operation)
{
    const QString trigger = QStringLiteral("refuse_%1_%2").arg(table, operation);
    if (db.cnn->executeScript(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused');"
                                             " END")
                                  .arg(trigger, operation, table)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no trigger on " << table.toStdString();
}

} // namespace ov::test
