#include "server/datastore/RowCells.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <memory_resource>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// A row of every storage class SQLite returns, read as the cells of a row and
// as StoredValues::read reads each column: the same values, in order.
TEST(RowCellsTest, HoldsWhatEachColumnOfTheStatementsRowReads)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const char* rows[] = {
        "SELECT 7, -9223372036854775808, 2.5, 'text', '', x'00ff', NULL, char(65279) || 'bom', 'ß€'",
        "SELECT NULL",
        "SELECT 1e308, -0.0, x''",
    };
    std::pmr::monotonic_buffer_resource store;
    for (const char* sql : rows) {
        SCOPED_TRACE(sql);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const int count = sqlite3_column_count(statement);
        const RowCells cells(statement, std::size_t(count), &store);
        ASSERT_EQ(cells.size(), std::size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(cells[std::size_t(i)], StoredValues::read(statement, i)) << "column " << i;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// Made empty, set, moved and compared; each cell's life ends once, with the
// cells that hold it last (a text shared with a cell is its own again after).
TEST(RowCellsTest, EndsEachCellsLifeOnceWhereverItWasMoved)
{
    std::pmr::monotonic_buffer_resource store;
    const QString text = QString::fromLatin1("a note"); // on the heap, so that its sharing shows
    {
        RowCells first(3, &store);
        EXPECT_EQ(first[0], StoredValue());
        first[1] = text;
        first[2] = std::int64_t(42);
        EXPECT_FALSE(text.isDetached());

        RowCells same(3, &store);
        same[1] = text;
        same[2] = std::int64_t(42);
        EXPECT_EQ(first, same);
        same[2] = std::int64_t(43);
        EXPECT_FALSE(first == same);
        EXPECT_FALSE(first == RowCells(2, &store));

        auto moved = std::make_unique<RowCells>(std::move(first));
        EXPECT_EQ(first.size(), 0u);
        EXPECT_EQ((*moved)[1], StoredValue(text));
        same = std::move(*moved); // each now holds the other's cells
        EXPECT_EQ(same[2], StoredValue(std::int64_t(42)));
        moved.reset();            // the cells `same` held before: the text still held by `same`
        EXPECT_FALSE(text.isDetached());
    }
    EXPECT_TRUE(text.isDetached());
}

} // namespace
} // namespace ov
