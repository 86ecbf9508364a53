#pragma once

#include "common/automation/Variant.h"
#include "server/sync/CentralServerRequest.h"

#include <QString>

namespace ov {

class CustomerChanges;
class SynchCounters;
struct OptionValues;

// The site's pull of the customers that changed at the central server since
// the last batch it took ("CSCSID"): one request at a time; a reply is written
// when it arrives, and a full batch (50 or more) starts the next pull at once.
class CustomerPull {
public:
    static constexpr const char* Topic = "customersync";
    static constexpr std::int32_t FullBatch = 50;

    CustomerPull(const OptionValues& options, QNetworkAccessManager& network, SynchCounters& counters,
                 CustomerChanges& changes);

    // Starts a pull and returns at once; one still outstanding is dropped.
    void RequestCustomerAccounts();
    Variant CustomerAccountsLink() const;
    void SaveCustomerChanges(QString& CustomerData);

    bool outstanding() const { return request_.outstanding(); }

private:
    QString CustomerAccountsRequestXML() const;
    void replied(const ReplyEncoding::Text& reply);

    const OptionValues& options_;
    SynchCounters& counters_;
    CustomerChanges& changes_;
    CentralServerRequest request_;
};

} // namespace ov
