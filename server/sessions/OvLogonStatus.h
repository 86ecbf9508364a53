#pragma once

#include "common/automation/Failure.h"

#include <QString>

#include <cstdint>

namespace ov {

// The outcome of the customer account check.
enum OvLogonStatus : int {
    lsOk = -1,
    lsDisabled = 0,
    lsWrongPassword = 1,
    lsWsGroupDisabled = 2,
    lsExpired = 3,
    lsError = 4,
};

// Refusals of a logon: the code is also the message number of the text.
namespace LogonErrors {
constexpr std::int16_t PasswordChangeNotAllowed = 1007;
constexpr std::int16_t Disabled = 1008;
constexpr std::int16_t Unexpected = 1009;
constexpr std::int16_t NoShift = 1010;
constexpr std::int16_t WrongPassword = 1011;
constexpr std::int16_t WorkstationNotAllowed = 1012;
constexpr std::int16_t Expired = 1013;
constexpr std::int16_t PasswordNotChanged = 1014;
constexpr std::int16_t AlreadyLogged = 1015;
constexpr std::int16_t NotEnoughCredit = 1016;

// The text of a code through the text lookup; empty for a code not listed.
QString text(std::int16_t code);
// A refusal as a failure: the code and its text through the text lookup.
Failure refusal(std::int16_t code);
// The code and its English text, for the refusal a workstation gives by itself
// when no running session may change the password.
Failure englishRefusal(std::int16_t code);
} // namespace LogonErrors

} // namespace ov
