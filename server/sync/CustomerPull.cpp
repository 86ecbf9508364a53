#include "server/sync/CustomerPull.h"

#include "common/xml/XmlWriter.h"
#include "server/sync/CentralServerEndpoint.h"
#include "server/sync/CustomerChanges.h"
#include "server/sync/SynchCounters.h"

namespace ov {

CustomerPull::CustomerPull(const OptionValues& options, QNetworkAccessManager& network, SynchCounters& counters,
                           CustomerChanges& changes)
    : options_(options), counters_(counters), changes_(changes),
      request_(network, [this](const ReplyEncoding::Text& reply) { replied(reply); })
{
}

Variant CustomerPull::CustomerAccountsLink() const
{
    return Variant(CentralServerEndpoint::topicURL(options_, QString::fromLatin1(Topic)));
}

QString CustomerPull::CustomerAccountsRequestXML() const
{
    XmlWriter out;
    out.start(QStringLiteral("Customers"));
    out.element(QStringLiteral("SynchID"),
                QString::number(counters_.getSynchID(QString::fromLatin1(SynchCounters::CentralCustomersKey))));
    return out.text();
}

void CustomerPull::RequestCustomerAccounts()
{
    request_.post(QUrl(CustomerAccountsLink().asString()), CustomerAccountsRequestXML(),
                  CentralServerEndpoint::timeoutMs());
}

void CustomerPull::replied(const ReplyEncoding::Text& reply)
{
    // A reply whose text cannot be read is not taken; the next pull asks again.
    if (!reply) {
        changes_.refuse(reply.error());
        return;
    }
    QString text = *reply;
    SaveCustomerChanges(text);
}

void CustomerPull::SaveCustomerChanges(QString& CustomerData)
{
    const CustomerChanges::Outcome outcome = changes_.apply(CustomerData);
    if (outcome.applied && outcome.recordsNumber >= FullBatch)
        RequestCustomerAccounts();
}

} // namespace ov
