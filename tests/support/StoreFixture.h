#pragma once

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "tests/support/TempFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace ov::test {

// A fresh program folder with a newly created server database.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
        ASSERT_TRUE(opened) << opened.error().toString().toStdString();
        db = *opened;
    }

    QString databaseFile() const { return folder.file(QString::fromLatin1(OVdb::DatabaseFileName)); }

    // A second connection to the same file, as the web pages open one.
    ConnectionPtr otherConnection() const
    {
        auto c = Connection::create();
        EXPECT_TRUE(c->open(databaseFile())) << c->lastError().toString().toStdString();
        return c;
    }

    // Another connection takes the write lock, and this one gives up waiting
    // for it at once: a transaction begun here now fails as on a database busy
    // past its wait. The lock goes with the returned connection's ROLLBACK.
    ConnectionPtr takeWriteLock()
    {
        ConnectionPtr other = otherConnection();
        EXPECT_TRUE(other->executeScript(QStringLiteral("BEGIN IMMEDIATE")));
        sqlite3_busy_timeout(db->cnn->handle(), 1);
        return other;
    }

    RecordsetPtr read(const QString& sql, std::initializer_list<Parameter> parameters = {})
    {
        auto cmd = db->CreateCommand(sql);
        cmd->setParameters(parameters);
        return db->CreateRecordset(cmd);
    }

    void exec(const QString& sql, std::initializer_list<Parameter> parameters = {})
    {
        auto cmd = db->CreateCommand(sql);
        ASSERT_TRUE(cmd->setParameters(parameters)) << cmd->lastError().toString().toStdString();
        ASSERT_TRUE(cmd->execute()) << cmd->lastError().toString().toStdString();
    }

    // The rows of a query, cells joined by ',' and rows by ';'.
    std::string rowsOf(const QString& sql)
    {
        QStringList rows;
        const RecordsetPtr rs = db->cnn->execute(sql);
        for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << textOf(rs->value(i));
            rows << cells.join(u',');
        }
        return rows.join(u';').toStdString();
    }

    TempFolder folder;
    OVdbPtr db;
};

inline QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace ov::test
