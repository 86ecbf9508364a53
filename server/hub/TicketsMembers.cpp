// The hub's members for tickets.
#include "server/hub/Tickets.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/CustomerCredentials.h"

namespace ov {

using namespace Qt::StringLiterals;

void Tickets::addMembers(MemberTable<OVWorkstations>& table)
{
    // Every parameter is by reference; the inputs come back as they were.
    table.part<Tickets>([](OVWorkstations& hub) { return hub.tickets(); })
        .method(u"GenerateCard"_s, [](Tickets& self, QString& GroupID, Variant& CustomerID, Variant& Password) {
            return self.GenerateCard(GroupID, CustomerID, Password);
        })
        .method(u"SaveCard"_s,
                [](Tickets& self, QString& CustomerID, QString& cPassword, QString& CGroup, bool& cEnabled,
                   std::int16_t& cChangePassword, double& cCredit, double& cPayment, std::int32_t& cExpirationDays,
                   std::int16_t& LoyaltyCard) {
                    // An id or password that cannot be stored is the page's error, not a plain false.
                    if (const Expected<void> taken = self.checkNewAccount(CustomerID, cPassword);
                        !taken)
                        return DispatchResult::failure(taken.error());
                    // The credit is money: one too large fails as a money argument does.
                    if (!Currency::fromDouble(cCredit))
                        return binding_detail::refusedArgument<Currency>(Variant(cCredit), u"OVWorkstations"_s);
                    return DispatchResult(Variant(self.SaveCard(CustomerID, cPassword, CGroup, cEnabled,
                                                                cChangePassword, cCredit, cPayment, cExpirationDays,
                                                                LoyaltyCard)));
                },
                defaults(std::int16_t{0}));
}

} // namespace ov
