#pragma once

#include "server/sync/CentralServerRequest.h"

#include <QString>

#include <cstdint>

namespace ov {

class SiteDataExport;
struct OptionValues;

// The site's two requests that expect nothing back: the notice that a bill the
// central server may hold was reopened, and a text posted to any topic. Each
// has its own channel; a new request drops the one still outstanding there.
class CentralNotices {
public:
    static constexpr const char* DeleteBillTopic = "deletebillsync";

    CentralNotices(const OptionValues& options, QNetworkAccessManager& network, SiteDataExport& dataExport);

    void RequestDeleteBill(std::int32_t BillId);
    QString DeleteBillLink() const;
    // A topic of "." or ".." is no topic: nothing is sent.
    void SendMessageA(QString& csSynchType, QString& xmlMessage);

    // The notice's body: the site header and the bill's element, which is left
    // out when the store has no such bill.
    QString DeleteBillRequestXML(std::int32_t BillId);

    bool noticeOutstanding() const { return notice_.outstanding(); }
    bool messageOutstanding() const { return message_.outstanding(); }

private:
    const OptionValues& options_;
    SiteDataExport& export_;
    CentralServerRequest notice_;
    CentralServerRequest message_;
};

} // namespace ov
