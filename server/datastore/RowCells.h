#pragma once

#include "server/datastore/StoredValue.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

namespace ov {

// A fetched row's cells, side by side in a store that is given back whole
// (a recordset's cell store): the cells' lives end here, their memory goes
// with the store. A pointer and a count, half a vector's size: a month's
// rows are held at once.
//
//   RowCells cells(statement, columnCount, store); // the statement's current row
//   cells[0] = StoredValue(std::int64_t(7));
class RowCells {
public:
    RowCells(std::size_t count, std::pmr::memory_resource* store)
        : cells_(static_cast<StoredValue*>(store->allocate(count * sizeof(StoredValue), alignof(StoredValue)))),
          count_(count)
    {
        std::uninitialized_value_construct_n(cells_, count_);
    }
    // The statement's current row.
    RowCells(sqlite3_stmt* statement, std::size_t count, std::pmr::memory_resource* store)
        : cells_(static_cast<StoredValue*>(store->allocate(count * sizeof(StoredValue), alignof(StoredValue)))),
          count_(count)
    {
        for (std::size_t i = 0; i < count_; ++i)
            std::construct_at(cells_ + i, StoredValues::read(statement, int(i)));
    }
    RowCells(RowCells&& other) noexcept : cells_(std::exchange(other.cells_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    RowCells& operator=(RowCells&& other) noexcept
    {
        std::swap(cells_, other.cells_);
        std::swap(count_, other.count_);
        return *this;
    }
    ~RowCells() { std::destroy_n(cells_, count_); }

    std::size_t size() const { return count_; }
    StoredValue& operator[](std::size_t i) { return cells_[i]; }
    const StoredValue& operator[](std::size_t i) const { return cells_[i]; }
    const StoredValue* begin() const { return cells_; }
    const StoredValue* end() const { return cells_ + count_; }
    bool operator==(const RowCells& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    StoredValue* cells_;
    std::size_t count_;
};

} // namespace ov
