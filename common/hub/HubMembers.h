#pragma once

#include <QString>

namespace ov::HubMembers {

// The names under which the server publishes the members that the console
// calls. The server registers these members and the console calls them by
// these constants only, so a member renamed on one side no longer builds on
// the other. Each name is spelt as the console sends it on the wire.

// The object a client creates first.
namespace Connection {
inline constexpr QLatin1StringView Workstations{"Workstations"};
inline constexpr QLatin1StringView OrdersNumber{"OrdersNumber"};
} // namespace Connection

// The hub: its workstations, the shift, options and documents.
namespace Hub {
inline constexpr QLatin1StringView Item{"Item"};
inline constexpr QLatin1StringView ConnectControl{"ConnectControl"};
inline constexpr QLatin1StringView isActiveShift{"isActiveShift"};
inline constexpr QLatin1StringView shiftName{"shiftName"};
inline constexpr QLatin1StringView closeShiftNow{"closeShiftNow"};
inline constexpr QLatin1StringView getOption{"getOption"};
inline constexpr QLatin1StringView ServerSettings{"ServerSettings"};
inline constexpr QLatin1StringView WorkstationStatusFieldsXML{"WorkstationStatusFieldsXML"};
inline constexpr QLatin1StringView SetlvFieldSettings{"SetlvFieldSettings"};
inline constexpr QLatin1StringView GetBillDetails{"GetBillDetails"};
} // namespace Hub

// One workstation of the hub: what the status list reads and the commands the
// operator sends it.
namespace Workstation {
inline constexpr QLatin1StringView wsName{"wsName"};
inline constexpr QLatin1StringView wsState{"wsState"};
inline constexpr QLatin1StringView wsVirtual{"wsVirtual"};
inline constexpr QLatin1StringView currBill{"currBill"};
inline constexpr QLatin1StringView CurrentUser{"CurrentUser"};
inline constexpr QLatin1StringView ActiveApp{"ActiveApp"};
inline constexpr QLatin1StringView GetOpenApplications{"GetOpenApplications"};
inline constexpr QLatin1StringView logoffUser{"logoffUser"};
inline constexpr QLatin1StringView Enable{"Enable"};
inline constexpr QLatin1StringView Disable{"Disable"};
inline constexpr QLatin1StringView CloseActiveApp{"CloseActiveApp"};
inline constexpr QLatin1StringView CleanUp{"CleanUp"};
inline constexpr QLatin1StringView DeleteMyDocs{"DeleteMyDocs"};
inline constexpr QLatin1StringView DeleteIECache{"DeleteIECache"};
inline constexpr QLatin1StringView DeleteIEHistory{"DeleteIEHistory"};
inline constexpr QLatin1StringView EnableCtrlAltDel{"EnableCtrlAltDel"};
inline constexpr QLatin1StringView CloseClient{"CloseClient"};
inline constexpr QLatin1StringView Restart{"Restart"};
inline constexpr QLatin1StringView ShutDown{"ShutDown"};
} // namespace Workstation

// A workstation's session bill, as the status list reads it.
namespace Bill {
inline constexpr QLatin1StringView BillId{"BillId"};
inline constexpr QLatin1StringView bTime{"bTime"};
inline constexpr QLatin1StringView ElapsedTime{"ElapsedTime"};
inline constexpr QLatin1StringView PriceList{"PriceList"};
inline constexpr QLatin1StringView rTotalAmount{"rTotalAmount"};
inline constexpr QLatin1StringView Payment{"Payment"};
inline constexpr QLatin1StringView CreditDesc{"CreditDesc"};
inline constexpr QLatin1StringView RemainingTime{"RemainingTime"};
inline constexpr QLatin1StringView TotalPoints{"TotalPoints"};
inline constexpr QLatin1StringView currCustomer{"currCustomer"};
} // namespace Bill

// The customer of a session bill.
namespace Customer {
inline constexpr QLatin1StringView RemainingAmount{"RemainingAmount"};
} // namespace Customer

} // namespace ov::HubMembers
