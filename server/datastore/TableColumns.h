/*
 * Gives statement text and row reads one spelling for each table and column name, as compile-time
 * Latin-1 views of string literals. A name is reached through its table's namespace; the views own
 * nothing and stay valid for the whole run. Bills and their lines each have a function that picks
 * the money or the points set of columns from one flag, so that a caller can handle either sort
 * with the same code. Some namespaces are opened twice, and both blocks add to the same set of
 * names.
 */
#pragma once

#include <QLatin1StringView>

namespace ov {

// The names of the tables and columns that statements and row reads share, so
// that a statement's text and the read of its result name a column the same
// way. One namespace per table; add a column here before using it in either.
using Column = QLatin1StringView;

namespace Billing {
// A table's own name has the same type as its columns, so the compiler does not notice one used in
// place of the other.
inline constexpr Column table{"Billing"};
inline constexpr Column bID{"bID"};
inline constexpr Column bCustomer{"bCustomer"};
inline constexpr Column bCustomerGroup{"bCustomerGroup"};
inline constexpr Column bWsName{"bWsName"};
inline constexpr Column bTime{"bTime"};
inline constexpr Column bAmount{"bAmount"};
inline constexpr Column bUnroundedAmount{"bUnroundedAmount"};
inline constexpr Column bPayment{"bPayment"};
inline constexpr Column bCredit{"bCredit"};
inline constexpr Column bOpen{"bOpen"};
inline constexpr Column bIsBill{"bIsBill"};
inline constexpr Column bIsLoyaltyBill{"bIsLoyaltyBill"};
inline constexpr Column bLPAmount{"bLPAmount"};
inline constexpr Column bLPUnroundedAmount{"bLPUnroundedAmount"};
inline constexpr Column bLPPayment{"bLPPayment"};
// Not part of either set that amountColumns returns, so code that needs it names it directly.
inline constexpr Column bLoyaltyPoints{"bLoyaltyPoints"};
inline constexpr Column bShift{"bShift"};
inline constexpr Column bSite{"bSite"};
inline constexpr Column bSynchID{"bSynchID"};
inline constexpr Column bEmployee{"bEmployee"};
inline constexpr Column bTimeLeft{"bTimeLeft"};

// Where a bill keeps its amounts: a money bill in bAmount, bUnroundedAmount
// and bPayment, a bill paid in points in the points-paid columns.
struct AmountColumns {
    // All three members have one type and are filled by position in amountColumns, so a change of
    // their order must be made in both initialisers too; the compiler would accept a swap.
    Column amount, unroundedAmount, payment;
};
// One flag picks the whole set, which keeps a caller from mixing columns of the two:
// amountColumns(true).payment is bLPPayment, amountColumns(false).payment is bPayment. Being
// constexpr, it can also be used in constant expressions.
inline constexpr AmountColumns amountColumns(bool loyalty)
{
    return loyalty ? AmountColumns{bLPAmount, bLPUnroundedAmount, bLPPayment}
                   : AmountColumns{bAmount, bUnroundedAmount, bPayment};
}
} // namespace Billing

namespace BillingDetails {
inline constexpr Column table{"BillingDetails"};
inline constexpr Column bdID{"bdID"};
inline constexpr Column bdBill{"bdBill"};
inline constexpr Column bdServiceStartupTime{"bdServiceStartupTime"};
inline constexpr Column bdServiceQuantity{"bdServiceQuantity"};
inline constexpr Column bdAmount{"bdAmount"};
inline constexpr Column bdUnroundedAmount{"bdUnroundedAmount"};
inline constexpr Column bdLPAmount{"bdLPAmount"};
inline constexpr Column bdLPUnroundedAmount{"bdLPUnroundedAmount"};
inline constexpr Column bdLoyaltyPoints{"bdLoyaltyPoints"};
inline constexpr Column bdWsName{"bdWsName"};
inline constexpr Column bdServiceRate{"bdServiceRate"};
inline constexpr Column bdServiceType{"bdServiceType"};
inline constexpr Column bdServiceID{"bdServiceID"};
inline constexpr Column bdServiceDescription{"bdServiceDescription"};
inline constexpr Column bdServiceUnit{"bdServiceUnit"};
inline constexpr Column bdSite{"bdSite"};

// A line's amounts, by the same rule as its bill's.
struct AmountColumns {
    // There is no payment member: the names for a line include no payment column, only those for a
    // bill do.
    Column amount, unroundedAmount;
};
// Pass the flag used for the bill, or the line's amounts go to the other set of columns: with
// true, amount is bdLPAmount and unroundedAmount is bdLPUnroundedAmount.
inline constexpr AmountColumns amountColumns(bool loyalty)
{
    return loyalty ? AmountColumns{bdLPAmount, bdLPUnroundedAmount} : AmountColumns{bdAmount, bdUnroundedAmount};
}
} // namespace BillingDetails

namespace Customers {
// This namespace is opened again further down with more columns; a name can be defined in just one
// of the two blocks, so look in both before adding one.
inline constexpr Column table{"Customers"};
inline constexpr Column cID{"cID"};
inline constexpr Column cPassword{"cPassword"};
inline constexpr Column cCredit{"cCredit"};
inline constexpr Column cTotalAmount{"cTotalAmount"};
inline constexpr Column cTotalPayment{"cTotalPayment"};
inline constexpr Column cCanChangePassword{"cCanChangePassword"};
} // namespace Customers

namespace Workstations {
// No table constant is defined for this namespace, so code that needs the table's name cannot take
// it from here.
inline constexpr Column wsName{"wsName"};
inline constexpr Column wsWinVersion{"wsWinVersion"};
inline constexpr Column wsVirtual{"wsVirtual"};
inline constexpr Column wsGroup{"wsGroup"};
inline constexpr Column wsAdProfile{"wsAdProfile"};
inline constexpr Column wsDefaultLanguage{"wsDefaultLanguage"};
} // namespace Workstations

namespace WorkstationGroups {
inline constexpr Column wgID{"wgID"};
inline constexpr Column wgSecure{"wgSecure"};
inline constexpr Column wgSecurityPassword{"wgSecurityPassword"};
inline constexpr Column wgAdProfile{"wgAdProfile"};
inline constexpr Column wgDefaultLanguage{"wgDefaultLanguage"};
inline constexpr Column wgEnableMultiLanguage{"wgEnableMultiLanguage"};
} // namespace WorkstationGroups

namespace Employees {
inline constexpr Column table{"Employees"};
inline constexpr Column empID{"empID"};
inline constexpr Column Password{"Password"};
} // namespace Employees

namespace Shifts {
inline constexpr Column table{"Shifts"};
// Services has an sID with the same text. The namespace tells them apart in C++, but a statement
// that joins both tables has to put the table in front of the column.
inline constexpr Column sID{"sID"};
inline constexpr Column sNumber{"sNumber"};
inline constexpr Column sEmploy{"sEmploy"};
inline constexpr Column sFrom{"sFrom"};
inline constexpr Column sTo{"sTo"};
inline constexpr Column sOpen{"sOpen"};
} // namespace Shifts

namespace Options {
inline constexpr Column oOptionName{"oOptionName"};
// The capital P is part of the text as well as of the C++ name.
inline constexpr Column oOPtion{"oOPtion"};
} // namespace Options

namespace WorkstationFields {
// Here the table's text differs from the namespace's name, so the one cannot be derived from the
// other.
inline constexpr Column table{"WorkstationStatusFields"};
inline constexpr Column wsfDisplayed{"wsfDisplayed"};
inline constexpr Column wsfPosition{"wsfPosition"};
inline constexpr Column wsfWidth{"wsfWidth"};
} // namespace WorkstationFields

namespace RecordsSynchronizationID {
inline constexpr Column rsValue{"rsValue"};
} // namespace RecordsSynchronizationID

// Services, customer groups, tickets and loyalty points.
namespace BillingDetails {
inline constexpr Column bdServiceTax{"bdServiceTax"};
} // namespace BillingDetails

namespace Services {
inline constexpr Column sID{"sID"};
inline constexpr Column sType{"sType"};
inline constexpr Column sDescription{"sDescription"};
inline constexpr Column sDefaultPrice{"sDefaultPrice"};
inline constexpr Column sTax{"sTax"};
inline constexpr Column sUnit{"sUnit"};
inline constexpr Column sPoints{"sPoints"};
} // namespace Services

namespace CustomerGroups {
inline constexpr Column cgIDPattern{"cgIDPattern"};
inline constexpr Column cgPasswordPattern{"cgPasswordPattern"};
inline constexpr Column cgLoyaltyMember{"cgLoyaltyMember"};
inline constexpr Column cgPointsExpDays{"cgPointsExpDays"};
inline constexpr Column cgStartupPoints{"cgStartupPoints"};
} // namespace CustomerGroups

namespace Customers {
// CGroup and CStartupPoints begin with a capital, unlike the other names here; C++ tells the cases
// apart, so cGroup would not compile.
inline constexpr Column CGroup{"CGroup"};
inline constexpr Column cAwardedPoints{"cAwardedPoints"};
inline constexpr Column cUsedPoints{"cUsedPoints"};
inline constexpr Column cLoyaltyMember{"cLoyaltyMember"};
inline constexpr Column cPointsActivated{"cPointsActivated"};
inline constexpr Column cPointsActivationDate{"cPointsActivationDate"};
inline constexpr Column cPointsExpDays{"cPointsExpDays"};
inline constexpr Column cEnabled{"cEnabled"};
inline constexpr Column cLoyaltyAccount{"cLoyaltyAccount"};
inline constexpr Column cLoyaltyCredit{"cLoyaltyCredit"};
inline constexpr Column cType{"cType"};
inline constexpr Column cExpirationDays{"cExpirationDays"};
inline constexpr Column CStartupPoints{"CStartupPoints"};
inline constexpr Column cSynchID{"cSynchID"};
inline constexpr Column cSite{"cSite"};
} // namespace Customers

// Printers, the minute counters and the runs of the server.
namespace Printers {
inline constexpr Column table{"Printers"};
inline constexpr Column pName{"pName"};
} // namespace Printers

namespace wsUsage {
inline constexpr Column table{"wsUsage"};
inline constexpr Column shiftID{"shiftID"};
// Same text as Workstations::wsName, so a statement over both tables must qualify it.
inline constexpr Column wsName{"wsName"};
inline constexpr Column idleTime{"idleTime"};
inline constexpr Column BillingTime{"BillingTime"};
} // namespace wsUsage

namespace Shifts {
inline constexpr Column sTotalTime{"sTotalTime"};
} // namespace Shifts

namespace ServerSessions {
inline constexpr Column ssTo{"ssTo"};
inline constexpr Column ssDuration{"ssDuration"};
} // namespace ServerSessions

} // namespace ov
