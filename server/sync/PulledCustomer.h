#pragma once

#include "common/automation/Expected.h"
#include "common/automation/Variant.h"

#include <QString>

#include <vector>

namespace pugi {
class xml_node;
}

namespace ov {

// One customer of a pull reply, converted from its elements' texts before
// anything is written, so that a customer whose own data does not convert is
// told apart from a store that cannot take it.
struct PulledCustomer {
    struct Column {
        const char* name;
        Variant value; // Empty: the column keeps what it holds
    };

    QString id;
    std::vector<Column> columns; // in the order they are written

    // The customer, or why it cannot be taken: a missing element (ID included)
    // or an element whose text the store would not take in its column (by
    // the store's own conversion, range included), named with that text.
    static Expected<PulledCustomer> read(const pugi::xml_node& customer);
};

} // namespace ov
