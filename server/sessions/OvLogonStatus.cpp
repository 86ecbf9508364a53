#include "server/sessions/OvLogonStatus.h"

#include "common/settings/ChangeLang.h"

namespace ov::LogonErrors {

namespace {

QString englishText(std::int16_t code)
{
    switch (code) {
    case PasswordChangeNotAllowed: return QStringLiteral("You are not allowed to change the password!");
    case Disabled: return QStringLiteral("Your Customer ID is disabled!");
    case Unexpected: return QStringLiteral("Unexpected Error. Logon failed!");
    case NoShift: return QStringLiteral("No shift is active!");
    case WrongPassword: return QStringLiteral("Wrong User ID or Password. Try again!");
    case WorkstationNotAllowed: return QStringLiteral("You are not allowed to logon on this workstation!");
    case Expired: return QStringLiteral("Your Customer ID has expired");
    case PasswordNotChanged: return QStringLiteral("Operation is not successful. The old password is still operational!");
    case AlreadyLogged: return QStringLiteral("Already logged!");
    case NotEnoughCredit: return QStringLiteral("Not enough credit or payment!");
    default: return {};
    }
}

} // namespace

QString text(std::int16_t code)
{
    return ChangeLang::GetText(code, englishText(code));
}

Failure refusal(std::int16_t code)
{
    return Failure{code, {}, text(code)};
}

Failure englishRefusal(std::int16_t code)
{
    return Failure{code, {}, englishText(code)};
}

} // namespace ov::LogonErrors
