#pragma once

// A freshly created server database and the means to seed and inspect it
// without going through the statements under test.

#include "tests/support/StoreFixture.h"
#include "tests/support/VariantPrinting.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace ov::test {

using Row = std::initializer_list<std::pair<QString, Variant>>;

class StatementFixture : public StoreFixture {
protected:
    // Adds one row with the given columns; the rest take their defaults.
    void insert(const QString& table, Row values);
    // The first column of the first row of a checking query; Empty when none.
    Variant scalar(const QString& sql);
    // Rows changed by statements on the gateway's connection so far.
    int changesSoFar() const;

    static AutomationDate at(int year, int month, int day, int hour = 0, int minute = 0);
    static Currency money(double amount) { return *Currency::fromDouble(amount); }
};

} // namespace ov::test
