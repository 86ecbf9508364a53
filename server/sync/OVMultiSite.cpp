#include "server/sync/OVMultiSite.h"

#include "common/xml/XmlWriter.h"
#include "server/sync/CentralServerEndpoint.h"
#include "server/sync/ReplyDocument.h"
#include "server/sync/SiteDataExport.h"

#include <QUrl>

#include <pugixml.hpp>

namespace ov {

using namespace Qt::StringLiterals;

OVMultiSite::OVMultiSite(const OptionValues& options, OVdb& db, QNetworkAccessManager& network,
                         SiteDataExport& dataExport, std::function<void(const QString&)> log)
    : options_(options), export_(dataExport), import_(db), log_(std::move(log))
{
    for (int i = 0; i < CatalogueKinds; ++i) {
        const auto kind = static_cast<CatalogueKind>(i);
        requests_[index(kind)] = std::make_unique<CentralServerRequest>(
            network, [this, kind](const ReplyEncoding::Text& reply) { completed(kind, reply); });
    }
    // The customer groups read as received from the first sign of a reply on.
    requests_[index(CatalogueKind::CustomerGroups)]->setProgressHandler(
        [this] { statuses_[index(CatalogueKind::CustomerGroups)] = Received; });
}

QString OVMultiSite::CentralServerURL() const
{
    return CentralServerEndpoint::CentralServerURL(options_);
}

QString OVMultiSite::LocalServerXML() const
{
    return export_.LocalServerXML();
}

QString OVMultiSite::link(CatalogueKind kind) const
{
    return CentralServerEndpoint::topicURL(options_, QString::fromLatin1(catalogueTopic(kind).topic));
}

QString OVMultiSite::requestXML(CatalogueKind kind) const
{
    XmlWriter out;
    out.start(QString::fromLatin1(catalogueTopic(kind).requestRoot));
    out.raw(LocalServerXML());
    return out.text();
}

void OVMultiSite::request(CatalogueKind kind)
{
    statuses_[index(kind)] = Idle;
    const QUrl url(link(kind));
    if (!url.host().isEmpty())
        requests_[index(kind)]->post(url, requestXML(kind), CentralServerEndpoint::timeoutMs());
    statuses_[index(kind)] = Sent;
}

void OVMultiSite::completed(CatalogueKind kind, const ReplyEncoding::Text& reply)
{
    statuses_[index(kind)] = Received;
    // A reply whose text cannot be read ends as one that is not XML.
    if (!reply) {
        refuse(kind, reply.error());
        process(kind, QString());
        return;
    }
    process(kind, *reply);
}

void OVMultiSite::process(CatalogueKind kind, const QString& reply)
{
    const CatalogueTopic& topic = catalogueTopic(kind);
    pugi::xml_document document;
    if (const auto refused = ReplyDocument::load(reply, document))
        refuse(kind, *refused);
    const bool clean = import_.apply(topic, document);
    statuses_[index(kind)] = topic.reportsFailure && !clean ? Failed : Applied;
}

void OVMultiSite::refuse(CatalogueKind kind, const QString& reason) const
{
    if (log_)
        log_(u"The catalogue %1 from the central server was not taken: %2"_s.arg(
            QString::fromLatin1(catalogueTopic(kind).topic), reason));
}

void OVMultiSite::ResetDownloadStatus()
{
    statuses_.fill(Idle);
}

void OVMultiSite::ProcessResponse(QString&)
{
}

} // namespace ov
