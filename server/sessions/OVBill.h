#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"
#include "common/automation/MemberTable.h"
#include "server/datastore/BillRows.h"
#include "server/datastore/StoreError.h"
#include "server/sessions/SessionBill.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace ov {

class OVCustomer;
class OVLogonProfile;
class OVPriceList;
class OVWorkstation;
struct BillingServices;
struct ServerContext;

// The money side of one customer session on one workstation: opened or resumed
// at logon, charged minute by minute, finished at logoff into an open or a
// closed bill. The workstation owns it as its currBill.
class OVBill : public Dispatchable<OVBill>, public SessionBill {
public:
    static const MemberTable<OVBill>& members();

    static constexpr std::int32_t NewBillId = -1;
    static constexpr double OwnCredit = -2;
    static constexpr double UnlimitedCredit = -1;

    enum class Opening { Opened, CannotPay, NotStored };

    OVBill(ServerContext& context, BillingServices& billing, OVWorkstation& parent,
           std::shared_ptr<OVCustomer> customer);
    ~OVBill() override;

    // SessionBill: what the workstation and the status documents read.
    std::int32_t BillId() const override { return billId_; }
    AutomationDate LogonTime() const override { return logonTime_; }
    std::int32_t ElapsedTime() const override { return elapsedTime_; }
    QString PriceList() const override { return priceList_; }
    Currency BIllingRate() const override { return Currency(); } // not maintained
    Currency rTotalAmount() const override { return rTotalAmount_; }
    double Payment() const override { return payment_; }
    QString CreditDesc() const override;
    std::int32_t RemainingTime() const override { return remainingTime_; }
    double TotalPoints() const override { return totalPoints_; }
    bool toLogoff() const override { return toLogoff_; }
    std::shared_ptr<SessionCustomer> currCustomer() const override { return sessionCustomer_; }
    void MeterMinute() override;
    void FinishBill() override;

    // Opens a new bill or resumes an open one of the same customer, and
    // charges the first minute.
    Opening NewBill(std::int32_t bBillId, double pCredit, double pPayment);
    // To the logon profile's step, never below its start-up fee.
    Currency rRound(Currency rData) const;
    // Re-totals a running bill after its other lines changed; a failed read of
    // their sums leaves it as it was (logged).
    void UpdateBillService();
    // The same re-total from the other lines' amount and points, read by the caller.
    void retotal(Currency otherAmount, double otherPoints);

    // Visited pages.
    void UrlNavigation(const QString& cUrl);
    void AddUrlsToDatabase();
    static QString GetString(const QString& s, int StartPos);
    static void ParseUrl(const QString& URL, QString& sUrlDomain, QString& sUrlLevel1, QString& sUrlLevel2);
    const QStringList& urls() const { return urls_; }

    // One printing charge for the suite billing system; false when it could not be stored.
    bool AddQLTPrintingBill(std::int32_t bID, const QString& wsName, const QString& customer,
                            const QString& ServiceId, double ServiceQuantity, Currency ServiceRate);

    // The customer's account object and what the desk changes of the session.
    OVCustomer& account() const { return *customer_; }
    QString CurrentUser() const;
    QString RateGroup() const;
    Currency TotalAmount() const { return totalAmount_; }
    Currency Amount() const { return amount_; }
    Currency rAmount() const { return rAmount_; }
    double credit() const { return credit_; }
    std::int16_t LoyaltyBill() const { return loyaltyBill_; }
    Currency StartupCustomerBalance() const { return startupCustomerBalance_; }
    std::int32_t TimeLeft() const { return timeLeft_; }
    void setPayment(double amount) { payment_ = amount; }
    void setCredit(double amount) { credit_ = amount; }
    void setStartupCustomerBalance(Currency amount) { startupCustomerBalance_ = amount; }
    // The remaining time from the present balance, as the desk recomputes it.
    void recomputeRemainingTime();

private:
    struct MinuteState;
    MinuteState keep() const;
    void restore(const MinuteState& state);

    std::shared_ptr<OVLogonProfile> logonProfile() const;
    std::shared_ptr<OVPriceList> priceList() const;
    void openFromProfile();
    void startNew();
    void resumeFrom(const struct StoredBill& row, const struct ComputerUseLine* line);
    bool writeOpening(bool resumed);
    Expected<void> rewriteOpening();
    Expected<void> addOpening();
    Expected<void> addComputerUseLine(const ComputerUseRow& line);
    void CalculateAmount();
    void startSegment(const QString& name);
    void tellCustomer();
    bool SaveBill();
    void warnBeforeTimeout();
    bool closesAtFinish() const;
    struct FinishedBill finishedBill(bool open) const;
    struct RunningBillRow runningRow() const;
    struct ComputerUseRow computerUseRow() const;

    ServerContext& context_;
    BillingServices& billing_;
    OVWorkstation& parent_;
    std::shared_ptr<OVCustomer> customer_;
    std::shared_ptr<SessionCustomer> sessionCustomer_;

    std::int32_t billId_ = 0;
    AutomationDate logonTime_;
    std::int32_t timeLeft_ = 0;
    AutomationDate bTime_;
    Currency totalAmount_, rTotalAmount_;
    double payment_ = 0;
    double credit_ = OwnCredit;
    std::int32_t elapsedTime_ = 0;
    Currency amount_, rAmount_;
    QString priceList_;
    std::int32_t billingDetailId_ = 0;
    bool toLogoff_ = false;
    std::int32_t remainingTime_ = 0;
    Currency startupCustomerBalance_;
    std::int16_t generateQLTBill_ = 0;
    double totalPoints_ = 0;
    double prevTotalPoints_ = 0;
    double cuPoints_ = 0;
    double prevPoints_ = 0;
    std::int16_t loyaltyBill_ = 0;

    Currency billRoundTo_;
    Currency billStartUpFee_;
    Currency prevTotalAmount_;
    Currency prevAmount_;
    std::int32_t prevElapsedTime_ = 0;
    QString billEndDate_;
    QStringList urls_;
    bool hasUrlList_ = false;
};

} // namespace ov
