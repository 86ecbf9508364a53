#pragma once

#include "common/automation/Expected.h"

#include <QString>

namespace ov {

// Customer and ticket ids and passwords go to and come from the workstations
// as fields of their messages, which "|" separates with no escape, and are
// typed at a station. A new id or password that could not travel so, or an id
// that would look like another (nothing, blanks only, blanks around it), is
// refused before it is stored. Ids and passwords already stored are not
// checked: their logons and payments go on as before.
class CustomerCredentials {
public:
    // The error number of a refusal: an argument the member cannot take.
    static constexpr int Refused = 5;

    // Done, or why the id of a new account cannot be stored.
    static Expected<void> checkNewId(const QString& id);
    // Done, or why the password cannot be stored. Nothing and blanks are a
    // password a cafe may give.
    static Expected<void> checkNewPassword(const QString& password);
    // Both, the id first.
    static Expected<void> checkNewAccount(const QString& id, const QString& password);
};

} // namespace ov
