#include "server/sync/CentralNotices.h"

#include "common/xml/XmlWriter.h"
#include "server/sync/CentralServerAddress.h"
#include "server/sync/SiteDataExport.h"

namespace ov {

CentralNotices::CentralNotices(const OptionValues& options, QNetworkAccessManager& network, SiteDataExport& dataExport)
    : options_(options), export_(dataExport), notice_(network), message_(network)
{
}

QString CentralNotices::DeleteBillLink() const
{
    return CentralServerAddress::topicURL(options_, QString::fromLatin1(DeleteBillTopic));
}

QString CentralNotices::DeleteBillRequestXML(std::int32_t BillId)
{
    XmlWriter out;
    out.start(QStringLiteral("Bills"));
    export_.localSite().write(out);
    out.raw(export_.GenerateBillXML(BillId));
    return out.text();
}

void CentralNotices::RequestDeleteBill(std::int32_t BillId)
{
    notice_.post(QUrl(DeleteBillLink()), DeleteBillRequestXML(BillId), CentralServerAddress::timeoutMs());
}

void CentralNotices::SendMessageA(QString& csSynchType, QString& xmlMessage)
{
    if (!CentralServerAddress::isTopic(csSynchType))
        return;
    message_.post(QUrl(CentralServerAddress::topicURL(options_, csSynchType)), xmlMessage,
                  CentralServerAddress::timeoutMs());
}

} // namespace ov
