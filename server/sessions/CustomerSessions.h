#pragma once

#include "common/automation/Expected.h"
#include "common/automation/Variant.h"

#include <QString>

#include <cstdint>

namespace ov {

class OVWorkstation;

// The customer side of a workstation: logon, password change, orders and visited
// URLs of the running bill, and the end of a session. The bills part of the
// server provides it; without it those messages are skipped.
class CustomerSessions {
public:
    virtual ~CustomerSessions() = default;

    // Logs the customer on; false with the refusal's code and text.
    virtual bool LogonCustomer(OVWorkstation& ws, QString& userName, QString& password, Variant& errorCode,
                               Variant& errorStatus, std::int32_t billId, double credit, double payment,
                               std::int16_t cleanUp) = 0;
    // The suite guest's logon: an empty user id stands for the workstation's
    // suite customer; a clean-up of -2 comes back as option CloseAppOnLogon.
    virtual bool QLTLogonCustomer(OVWorkstation& ws, QString& userName, QString& password, std::int16_t& errorCode,
                                  QString& errorStatus, std::int32_t billId, double credit, double payment,
                                  std::int16_t& cleanUp) = 0;
    // The clean-up argument's default, which the suite logon replaces.
    static constexpr std::int16_t CleanUpFromOptions = -2;
    // The refusal's number and text when the password is not changed.
    virtual Expected<void> ChangePassword(OVWorkstation& ws, const QString& newPassword) = 0;
    // A client's order request, fields as received (2 to 8).
    virtual void AddOrder(OVWorkstation& ws, const std::vector<QString>& fields) = 0;
    virtual void UrlNavigation(OVWorkstation& ws, const QString& url) = 0;
    // After the bill of a session has been finished at logoff: drop its pending
    // orders and take its customer out of the logged-on list.
    virtual void sessionEnded(OVWorkstation& ws) = 0;
};

} // namespace ov
