#pragma once

#include <QString>

#include <vector>

namespace ov {

// One decoded workstation message, split into its fields once where it
// arrives: the connection reads a hello's name from it and the workstation
// dispatches it. Fields count from 1; a message with more fields than the
// table holds keeps the first FieldTableUpper.
struct WireMessage {
    static constexpr int FieldTableUpper = 100;

    explicit WireMessage(QString plain);

    QString text; // trimmed, as the split leaves it
    std::vector<QString> fields;
    int count = 0; // past the table, one more than FieldTableUpper
};

} // namespace ov
