#pragma once

#include "common/automation/Currency.h"
#include "common/automation/Dispatch.h"
#include "server/datastore/StoreError.h"
#include "server/hub/LineRefusal.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ov {

class OVBill;
class OVWorkstation;
class OVWorkstations;
template <class T>
class MemberTable;
struct BillingServices;
struct ServerContext;

// The services on a bill besides computer time: lines added, changed and
// deleted under the credit check, the bill re-totalled after each change, and
// the lines handed out. A line change and the new totals of a stored bill are
// written together or not at all. Lines of a closed bill stay as they are (its
// totals have moved to the account and left the site), and the computer-use
// line of a running session belongs to its minute writes.
class BillLines {
public:
    static constexpr std::int16_t Passed = -1;
    static constexpr std::int16_t Refused = 0;
    // Sums every line: no service type has this value.
    static constexpr std::int16_t EveryLineType = 100;
    static constexpr int DetailColumns = 7;

    BillLines(OVWorkstations& hub, BillingServices& billing);

    static void addMembers(MemberTable<OVWorkstations>& table);

    DispatchPtr BillDetails(std::int32_t& bID);
    Variant AddService(std::int32_t bID, const QString& wsName, const QString& customer, const QString& ServiceId,
                       double ServiceQuantity, Currency& ServiceRate, Variant* ErrorCode = nullptr,
                       Variant* ErrorStatus = nullptr);
    Variant UpdateService(std::int32_t bID, const QString& wsName, const QString& customer,
                          std::int32_t BillingDetailID, double ServiceQuantity, Currency ServiceRate,
                          Currency PreviousAmount, double AwardPoints, Variant* ErrorCode = nullptr,
                          Variant* ErrorStatus = nullptr);
    // Refused with the refusal's code and text (also written to the event log).
    Expected<void> DeleteService(std::int32_t bID, std::int32_t BillingDetailID, const QString& wsName);
    Expected<void> UpdateBillTotals(std::int32_t bID, const QString& wsName);
    Variant GetBillDetails(std::int32_t BillId, Variant& RecordCount);

    // AddService with its refusal: the print-job billing needs to know why.
    // A rate of -1 becomes the service's default price, written back.
    LineOutcome addLine(std::int32_t bID, const QString& wsName, const QString& customer, const QString& serviceId,
                        double quantity, Currency& rate);

    // Rate times quantity as money, rounded half to even; nullopt when it does not fit.
    static std::optional<Currency> lineAmount(Currency rate, double quantity);

private:
    struct Target;
    struct Service;
    std::optional<Target> target(std::int32_t bID, const QString& wsName, LineOutcome& refusal);
    std::optional<Service> service(const QString& id);
    // The money the bill's payer has for the line; nullopt when unlimited.
    std::optional<Currency> moneyAvailable(const Target& bill, const QString& customer, bool adding,
                                           Currency previousAmount);
    LineOutcome creditCheck(const Target& bill, const QString& customer, Currency amount, bool adding,
                            Currency previousAmount);
    LineOutcome updateLine(std::int32_t bID, const QString& wsName, const QString& customer, std::int32_t lineId,
                           double quantity, Currency rate, double pointsPerUnit);
    // Writes the line change with the stored bill's new totals, then re-totals a running session.
    LineOutcome commit(const Target& bill, const std::function<Expected<void>()>& change);
    Expected<void> retotal(std::int32_t bID);
    void tellConsoles(const QString& wsName);
    void logRefusal(const char* member, std::int32_t bID, const LineRefusal& refusal) const;
    Expected<void> reported(const char* member, std::int32_t bID, const LineOutcome& refusal) const;

    OVWorkstations& hub_;
    ServerContext& context_;
    BillingServices& billing_;
};

} // namespace ov
