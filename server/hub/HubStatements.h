#pragma once

#include "server/datastore/Command.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/StoreError.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace ov::hubStatements {

// A writer of the hub's money members: the rows it changed, or the error.
inline StoreResult<int> write(OVdb& db, const QString& text, std::initializer_list<Parameter> parameters)
{
    const CommandPtr command = Command::create(db.cnn, text);
    command->setParameters(parameters); // a parameter left without its value fails the execute
    if (!command->execute())
        return storeFailure(command->lastError());
    return db.cnn->changedRows();
}

// A change of exactly one row: none is a failure.
inline StoreResult<void> writeOne(OVdb& db, const QString& text, std::initializer_list<Parameter> parameters)
{
    const StoreResult<int> changed = write(db, text, parameters);
    if (!changed)
        return storeFailure(changed.error());
    if (*changed != 1)
        return storeFailure({StoreErrors::NoCurrentRecord, QString(), QStringLiteral("No row of that key.")});
    return {};
}

// An insert: the new row's key, or the error.
inline StoreResult<std::int32_t> insert(OVdb& db, const QString& text, std::initializer_list<Parameter> parameters)
{
    const StoreResult<int> added = write(db, text, parameters);
    if (!added)
        return storeFailure(added.error());
    return db.cnn->lastInsertedKey();
}

inline RecordsetPtr read(OVdb& db, const QString& text, std::initializer_list<Parameter> parameters)
{
    const CommandPtr command = Command::create(db.cnn, text);
    command->setParameters(parameters);
    return db.CreateRecordset(command);
}

inline bool found(const RecordsetPtr& rs)
{
    return rs->isOpen() && !rs->eof();
}

} // namespace ov::hubStatements
