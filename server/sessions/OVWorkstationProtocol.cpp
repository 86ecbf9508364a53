// The dispatcher of messages received from the client.
#include "server/sessions/OVWorkstation.h"

#include "common/automation/Conversions.h"
#include "server/sessions/ClientMessageFields.h"
#include "server/sessions/CustomerSessions.h"
#include "server/sessions/OvLogonStatus.h"
#include "server/sessions/sockcomm.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/wsCommands.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {
using namespace ClientMessageFields;

constexpr std::int32_t NewBill = -1;
constexpr double OwnCredit = -2;
constexpr std::int16_t CleanUpNotGiven = -2;

// A whole number as the dispatcher reads one: the leading number, half to even.
std::optional<std::int32_t> wholeNumber(const QString& text)
{
    return toLong(Variant(text.trimmed()));
}

std::optional<double> localeNumber(const QString& text)
{
    return toDouble(Variant(text.trimmed()));
}
} // namespace

const QString& OVWorkstation::field(int index) const
{
    return MessageFields[static_cast<std::size_t>(index)];
}

// The message's fields overwrite the table's first ones; a field past them keeps
// what an earlier, longer message left there, as the workstation reads it.
void OVWorkstation::Process(const WireMessage& message)
{
    heardNow(secondsSinceMidnight());
    const int last = std::min(message.count, FieldTableUpper);
    std::copy(message.fields.begin() + 1, message.fields.begin() + last + 1, MessageFields.begin() + 1);
    MessageFieldCount = message.count;
    const double leading = leadingNumber(field(1).trimmed());
    const auto code = toLong(Variant(leading));
    dispatch(code.value_or(0), message.text);
}

void OVWorkstation::dispatch(int code, const QString& s)
{
    switch (code) {
    case cmdLogonOnUser: handleLogonRequest(); break;
    case cmdLogoffUser: logoffUser(); break;
    case cmdSendwsName: handleHello(); break;
    case cmdNewApp:
        if (wholeNumber(field(Program::Number)) && wholeNumber(field(Program::SecondNumber)))
            RegisterNewApp(field(Program::Key), field(Program::Path));
        break;
    case cmdChangePassword: handlePasswordChange(); break;
    case cmdGetDefaultUser: SendDefaultUser(); break;
    case cmdAppActivate:
        if (wholeNumber(field(Program::Number)))
            ActivateApp(field(Program::Key), field(Program::Path), field(Program::Window));
        break;
    case cmdOrderRequest: handleOrderRequest(); break;
    case cmdGetAdProfile: SendAdvertisementProfile(); break;
    case cmdOpenApps: ProcessOpenApplications(s); break;
    case cmdNavigateComplete:
        if (state_ == ovBilling)
            context_.sessions->UrlNavigation(*this, field(VisitedPage::Url));
        break;
    default: break; // the silence timer was reset, nothing more
    }
}

void OVWorkstation::handleLogonRequest()
{
    AllocatedTime = toLong(Variant(leadingNumber(field(LogonRequest::Minutes)))).value_or(0);
    if (const auto amount = localeNumber(field(LogonRequest::Amount)))
        AllocatedAmount = *amount;
    QString user = field(LogonRequest::User);
    QString password = field(LogonRequest::Password);
    Variant errorCode;
    Variant errorText;
    if (!context_.sessions->LogonCustomer(*this, user, password, errorCode, errorText, NewBill, OwnCredit, 0,
                                          CleanUpNotGiven))
        sendFields(cmdLogonError, {textOf(errorCode), textOf(errorText)});
}

Variant OVWorkstation::LogonCustomer(QString& pUserName, QString& Password, Variant& ErrorCode, Variant& ErrorStatus,
                                     std::int32_t pBillID, double pCredit, double pPayment, std::int16_t pCleanUp)
{
    const bool done = context_.sessions->LogonCustomer(*this, pUserName, Password, ErrorCode, ErrorStatus, pBillID,
                                                       pCredit, pPayment, pCleanUp);
    return Variant(done);
}

std::int16_t OVWorkstation::QLTLogonCustomer(QString& pUserName, QString& Password, std::int16_t& ErrorCode,
                                             QString& ErrorStatus, std::int32_t pBillID, double pCredit,
                                             double pPayment, std::int16_t* pCleanUp)
{
    std::int16_t cleanUp = pCleanUp ? *pCleanUp : CleanUpNotGiven;
    const bool done = context_.sessions->QLTLogonCustomer(*this, pUserName, Password, ErrorCode, ErrorStatus, pBillID,
                                                          pCredit, pPayment, cleanUp);
    if (pCleanUp)
        *pCleanUp = cleanUp;
    return done ? -1 : 0;
}

void OVWorkstation::handleHello()
{
    wsName = field(Hello::Workstation);
    ComputerName = field(Hello::Computer);
    ComputerIP = field(Hello::Address);
    winVersion = field(Hello::System);
    LoadWorkstationSettings();
    context_.consoles.NewConnect(wsName);
}

void OVWorkstation::handlePasswordChange()
{
    const Expected<void> changed =
        state_ == ovBilling ? context_.sessions->ChangePassword(*this, field(PasswordChange::NewPassword))
                            : Unexpected(LogonErrors::englishRefusal(LogonErrors::PasswordChangeNotAllowed));
    if (!changed)
        sendFields(cmdChangePasswordError, {QString::number(changed.error().code), changed.error().description});
}

void OVWorkstation::handleOrderRequest()
{
    if (state_ != ovBilling)
        return;
    std::vector<QString> fields(MessageFields.begin(), MessageFields.begin() + Order::Last + 1);
    context_.sessions->AddOrder(*this, fields);
}

} // namespace ov
