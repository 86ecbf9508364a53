// The send path and the one-message commands to the client.
#include "server/sessions/OVWorkstation.h"

#include "common/automation/Conversions.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/SessionBill.h"
#include "server/sessions/WorkstationLinks.h"
#include "server/sessions/sockcomm.h"
#include "server/sessions/wsCommands.h"

namespace ov {

namespace {
const QChar separator = u'|';
// Room for the attribute message of a logged-on customer without growing.
constexpr qsizetype FieldMessageChars = 192;

// "code|field|...|" in one buffer: every billing workstation gets its
// attributes this way every minute.
QString fieldMessage(int code, const QStringList& fields)
{
    QString message;
    message.reserve(FieldMessageChars);
    message += QString::number(code);
    message += separator;
    for (const QString& value : fields) {
        message += value;
        message += separator;
    }
    return message;
}

QString money(Currency value)
{
    return formatStandard(value.toDouble());
}
} // namespace

void OVWorkstation::SendCommand(QString& message)
{
    // A virtual station has no client, and an index of 0 or below no socket.
    if (isVirtual() || reentrantHeld_ > 0 || wsIndex <= 0)
        return;
    const QByteArray bytes = sockcomm::EncodeMessage(message, context_.codePage);
    WorkstationLinks* links = context_.links;
    const int index = wsIndex;
    context_.gate->submit(this, [links, index, bytes] { links->send(index, bytes); });
}

void OVWorkstation::sendFields(int code, const QStringList& fields)
{
    QString message = fieldMessage(code, fields);
    SendCommand(message);
}

void OVWorkstation::sendRaw(int code, const QString& payload)
{
    QString message = QString::number(code) + separator + payload;
    SendCommand(message);
}

QString OVWorkstation::attributeMessage() const
{
    const SessionBill* bill = currBill.get();
    const auto customer = bill ? bill->currCustomer() : nullptr;
    const auto canChange = CanChangePassword();
    const QStringList fields = {
        CurrentUser(),
        Password,
        QString::number(AllocatedTime),
        formatNumber(AllocatedAmount),
        bill ? formatShortTime(bill->LogonTime()) : QString(),
        bill ? QString::number(bill->ElapsedTime()) : QString(),
        bill ? textOf(Variant(bill->BIllingRate())) : QString(),
        bill ? money(bill->rTotalAmount()) : QString(),
        QString::number(static_cast<int>(state_)),
        QString::number(InternetActive),
        canChange ? (*canChange ? QStringLiteral("True") : QStringLiteral("False")) : QString(),
        bill ? QString::number(bill->RemainingTime()) : QString(),
        customer ? money(customer->RemainingAmount()) : QString(),
        customer ? money(customer->TotalAmount()) : QString(),
        customer ? money(customer->TotalPayment()) : QString(),
        customer ? money(customer->Balance()) : QString(),
    };
    return fieldMessage(cmdAttributeTransver, fields);
}

void OVWorkstation::TransverAttributes()
{
    if (state_ == ovDisconnected || isVirtual())
        return;
    QString message = attributeMessage();
    SendCommand(message);
}

void OVWorkstation::ShutDown() { sendFields(cmdShutDown, {}); }
void OVWorkstation::EnableCtrlAltDel(std::int16_t& State) { sendFields(cmdEnableCtrlAltDel, {QString::number(State)}); }
void OVWorkstation::CleanUp() { sendFields(cmdCleanUp, {}); }
void OVWorkstation::GetOpenApplications() { sendFields(cmdOpenApps, {}); }
void OVWorkstation::CloseActiveApp() { sendFields(cmdCloseActiveApp, {QString::number(ActiveAppHwnd)}); }
void OVWorkstation::CloseApplication(std::int32_t appHwnd) { sendFields(cmdCloseActiveApp, {QString::number(appHwnd)}); }
void OVWorkstation::CloseClient() { sendFields(cmdCloseClient, {}); }
void OVWorkstation::SendClientMessage(QString& MessageText) { sendFields(cmdMessage, {MessageText}); }
void OVWorkstation::SendTimeoutMessage() { sendFields(cmdTimeoutMessage, {}); }
void OVWorkstation::PlayTimeoutSound() { sendFields(cmdPlaySound, {}); }
void OVWorkstation::Restart() { sendFields(cmdRestart, {}); }
void OVWorkstation::DeleteMyDocs() { sendFields(cmdDeleteMyDocs, {}); }
void OVWorkstation::DeleteIECache() { sendFields(cmdDeleteIECache, {}); }
void OVWorkstation::DeleteIEHistory() { sendFields(cmdDeleteIEHistory, {}); }

void OVWorkstation::SendDefaultUser()
{
    sendFields(cmdDefaultUser, {context_.options.gDefaultUser});
}

} // namespace ov
