#pragma once

#include "server/sessions/CustomerSessions.h"
#include "server/sessions/CustomerSource.h"

#include <memory>

namespace ov {

class OVCustomers;
class ServiceOrders;
struct BillingServices;
struct ServerContext;

// The customer side of every workstation: logon under the logon profile of the
// customer's group and the workstation's group, the session bill, the password
// change, visited pages and the end of a session. It keeps the hub's list of
// logged-on customers. The orders a session places go to the hub's service orders.
class CustomerLogon : public CustomerSessions,
                      public LoggedCustomersSource,
                      public std::enable_shared_from_this<CustomerLogon> {
public:
    CustomerLogon(ServerContext& context, BillingServices& billing, ServiceOrders& orders);

    std::shared_ptr<OVCustomers> loggedCustomers() const override { return logged_; }

    bool LogonCustomer(OVWorkstation& ws, QString& userName, QString& password, Variant& errorCode,
                       Variant& errorStatus, std::int32_t billId, double credit, double payment,
                       std::int16_t cleanUp) override;
    bool QLTLogonCustomer(OVWorkstation& ws, QString& userName, QString& password, std::int16_t& errorCode,
                          QString& errorStatus, std::int32_t billId, double credit, double payment,
                          std::int16_t& cleanUp) override;
    Expected<void> ChangePassword(OVWorkstation& ws, const QString& newPassword) override;
    void AddOrder(OVWorkstation& ws, const std::vector<QString>& fields) override;
    void UrlNavigation(OVWorkstation& ws, const QString& url) override;
    void sessionEnded(OVWorkstation& ws) override;

private:
    struct Request {
        std::int32_t billId;
        double credit;
        double payment;
        bool suite;
    };
    // Whether the bills kept from the store are written, so that a logon may bill.
    Expected<void> storeTakesBills(const OVWorkstation& ws, const QString& userName);
    // The steps both logons share; the refusal's number and text when refused.
    Expected<void> logOn(OVWorkstation& ws, const QString& userName, const QString& password,
                         const Request& request);

    ServerContext& context_;
    BillingServices& billing_;
    ServiceOrders& orders_;
    std::shared_ptr<OVCustomers> logged_;
};

} // namespace ov
