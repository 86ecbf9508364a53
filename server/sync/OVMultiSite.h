#pragma once

#include "common/automation/MemberTable.h"
#include "server/sync/CatalogueImport.h"
#include "server/sync/CatalogueTopic.h"
#include "server/sync/CentralServerRequest.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace ov {

class OVdb;
class SiteDataExport;
struct OptionValues;

// The site's catalogue downloads from the central server, one process-wide
// object the pages drive: per catalogue a request, its reply written into the
// catalogue's tables, and a download status the pages read. Nothing reloads
// the running server's catalogues here; the pages call the reload members.
// A reply whose text cannot be read, or that carries a document type
// declaration, writes nothing and is logged; its status ends as for a reply
// that is not XML.
class OVMultiSite : public Dispatchable<OVMultiSite> {
public:
    // How far a catalogue's download has got.
    enum Status : std::int32_t { Idle = 0, Sent = 1, Received = 2, Applied = 3, Failed = 4 };

    // `log` receives why a reply was not taken.
    OVMultiSite(const OptionValues& options, OVdb& db, QNetworkAccessManager& network, SiteDataExport& dataExport,
                std::function<void(const QString&)> log = {});

    // The catalogue's URL on the central server.
    QString link(CatalogueKind kind) const;
    // Sends the catalogue's request; a new one drops the reply still outstanding.
    // A URL without a host is not sent: the status stays Sent.
    void request(CatalogueKind kind);
    // Writes a reply into the catalogue's tables and sets the status.
    void process(CatalogueKind kind, const QString& reply);
    std::int32_t status(CatalogueKind kind) const { return statuses_[index(kind)]; }

    void ResetDownloadStatus();
    // Takes any text and does nothing with it.
    void ProcessResponse(QString& xmlData);

    bool outstanding(CatalogueKind kind) const { return requests_[index(kind)]->outstanding(); }

    static const MemberTable<OVMultiSite>& members();

private:
    static std::size_t index(CatalogueKind kind) { return static_cast<std::size_t>(kind); }
    QString LocalServerXML() const;
    QString CentralServerURL() const;
    QString requestXML(CatalogueKind kind) const;
    void completed(CatalogueKind kind, const ReplyEncoding::Text& reply);
    void refuse(CatalogueKind kind, const QString& reason) const;

    const OptionValues& options_;
    SiteDataExport& export_;
    CatalogueImport import_;
    std::function<void(const QString&)> log_;
    std::array<std::unique_ptr<CentralServerRequest>, CatalogueKinds> requests_;
    std::array<std::int32_t, CatalogueKinds> statuses_{};
};

using OVMultiSitePtr = std::shared_ptr<OVMultiSite>;

} // namespace ov
