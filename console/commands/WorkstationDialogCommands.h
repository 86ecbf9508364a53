#pragma once

#include "console/statuslist/WorkstationList.h"

namespace ov::console {

class frmCredit;
class frmLogonCustomer;
class frmPayment;
class frmPrepaidCards;

// The Workstation menu's commands that open a money or logon dialog for the
// status list's current row. They read the row's cells at the positions of
// the bill-number and customer fields of the console context's status field settings.
namespace WorkstationDialogCommands {

// The running bill's payment: only while a shift is open and the current row is selected.
void wsPayment(const WorkstationList& list, frmPayment& payment);
// Credit on the current row's bill when the row is selected, else on bill 0; shift or not.
void AllowCredit(const WorkstationList& list, frmCredit& credit);
// A visitor's ticket logon at the current row's workstation.
void logonVisitor(const WorkstationList& list, frmPrepaidCards& prepaidCards);
// A member's logon at the current row's workstation: the page asks for the member;
// the customer's own credit applies and no bill is continued.
void logonMember(const WorkstationList& list, frmLogonCustomer& logonCustomer);

} // namespace WorkstationDialogCommands
} // namespace ov::console
