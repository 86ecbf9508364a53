#include "server/sync/CentralNotices.h"

#include "common/xml/XmlWriter.h"
#include "server/sync/CentralServerEndpoint.h"
#include "server/sync/SiteDataExport.h"

namespace ov {

CentralNotices::CentralNotices(const OptionValues& options, QNetworkAccessManager& network, SiteDataExport& dataExport)
    : options_(options), export_(dataExport), notice_(network), message_(network)
{
}

QString CentralNotices::DeleteBillLink() const
{
    return CentralServerEndpoint::topicURL(options_, QString::fromLatin1(DeleteBillTopic));
}

QString CentralNotices::DeleteBillRequestXML(std::int32_t BillId)
{
    XmlWriter out;
    out.start(QStringLiteral("Bills"));
    out.raw(export_.LocalServerXML());
    out.raw(export_.GenerateBillXML(BillId));
    return out.text();
}

void CentralNotices::RequestDeleteBill(std::int32_t BillId)
{
    notice_.post(QUrl(DeleteBillLink()), DeleteBillRequestXML(BillId), CentralServerEndpoint::timeoutMs());
}

void CentralNotices::SendMessageA(QString& csSynchType, QString& xmlMessage)
{
    if (!CentralServerEndpoint::isTopic(csSynchType))
        return;
    message_.post(QUrl(CentralServerEndpoint::topicURL(options_, csSynchType)), xmlMessage,
                  CentralServerEndpoint::timeoutMs());
}

} // namespace ov
