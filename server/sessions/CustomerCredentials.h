#pragma once

#include "common/automation/Expected.h"

#include <QString>

namespace ov {

class WireCodePage;

// Customer and ticket ids and passwords go to and come from the workstations
// as fields of their messages, which "|" separates with no escape, and are
// typed at a station. A new id or password that could not travel so, or an id
// that would look like another (nothing, blanks only, blanks around it), is
// refused before it is stored. So is a new id holding a character the wire's
// code page has no byte for (a station would send "?" in its place, and its
// logon would never find the account), or one that shows as nothing: a
// format character (U+200B, U+FEFF and the like), a character every system
// may leave unshown (U+034F, U+FE0F and the like), or a letter that looks
// blank (U+2800, U+3164, U+115F, U+1160, U+FFA0): "pad" followed by U+200B
// looks like "pad". Ids and passwords already stored are not
// checked: their logons and payments go on as before.
class CustomerCredentials {
public:
    // The error number of a refusal: an argument the member cannot take.
    static constexpr int Refused = 5;

    // Done, or why the id of a new account cannot be stored.
    static Expected<void> checkNewId(const QString& id, const WireCodePage& wire);
    // Done, or why the password cannot be stored. Nothing and blanks are a
    // password a cafe may give.
    static Expected<void> checkNewPassword(const QString& password);
    // Both, the id first.
    static Expected<void> checkNewAccount(const QString& id, const QString& password, const WireCodePage& wire);
};

} // namespace ov
