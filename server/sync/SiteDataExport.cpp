#include "server/sync/SiteDataExport.h"

#include "common/xml/XmlWriter.h"
#include "server/datastore/OVdb.h"
#include "server/sync/ExportRecord.h"
#include "server/sync/SynchText.h"
#include "server/sync/XmlNodeText.h"

#include <pugixml.hpp>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// Walks the rows of a batch reader; a reader that failed reads as no rows.
template <class Each>
void forEachRow(Recordset& rows, Each each)
{
    for (; !rows.eof(); rows.moveNext())
        each(rows);
}

} // namespace

SiteDataExport::SiteDataExport(OVdb& db, std::function<LocalSite()> localSite)
    : db_(db), localSite_(std::move(localSite))
{
}

QString SiteDataExport::LocalServerXML() const
{
    XmlWriter out;
    localSite_().write(out);
    return out.text();
}

void SiteDataExport::startReply(XmlWriter& out, const char* root, std::int32_t SynchID, int records) const
{
    out.start(QString::fromLatin1(root));
    out.element(u"SynchID"_s, QString::number(SynchID));
    localSite_().write(out);
    out.element(u"RecordsNumber"_s, QString::number(records));
}

QString SiteDataExport::GetLocalBillingData(std::int32_t SynchID)
{
    const RecordsetPtr batch = db_.BillsForSynchronization(SynchID);
    XmlWriter out;
    startReply(out, "LocalData", SynchID, batch->recordCount());
    if (batch->recordCount() == 0)
        return out.text();
    XmlWriter bills;
    XmlWriter lines;
    forEachRow(*batch, [&](Recordset& row) {
        const auto id = toLong(row.value(u"bID"_s));
        if (!id)
            return;
        bills.raw(GenerateBillXML(*id));
        writeLinesOf(lines, *id);
    });
    out.start(u"BillingData"_s);
    out.raw(bills.text());
    out.end();
    out.start(u"BillingDataDetails"_s);
    out.raw(lines.text());
    out.end();
    return out.text();
}

void SiteDataExport::writeLinesOf(XmlWriter& out, std::int32_t billId)
{
    const RecordsetPtr lines = db_.BillDetail(billId);
    forEachRow(*lines, [&](Recordset& line) {
        ExportRecord::write(out, u"BillingDetails"_s, line, ExportRecord::billLine());
    });
}

QString SiteDataExport::GenerateBillXML(std::int32_t bID)
{
    const RecordsetPtr bill = db_.Bill(bID);
    if (bill->eof())
        return {};
    XmlWriter out;
    ExportRecord::write(out, u"Bill"_s, *bill, ExportRecord::bill());
    return out.text();
}

QString SiteDataExport::GetLocalCABalanceChanges(std::int32_t SynchID)
{
    const RecordsetPtr batch = db_.CAUpdatesForSynchronization(SynchID);
    XmlWriter out;
    startReply(out, "CustomerAccountUpdates", SynchID, batch->recordCount());
    forEachRow(*batch, [&](Recordset& row) {
        ExportRecord::write(out, u"CustomerAccountUpdate"_s, row, ExportRecord::accountUpdate());
    });
    return out.text();
}

QString SiteDataExport::GetLocalCustomerAccounts(std::int32_t SynchID)
{
    const RecordsetPtr batch = db_.CustomerForSynchronization(SynchID);
    XmlWriter out;
    startReply(out, "Customers", SynchID, batch->recordCount());
    forEachRow(*batch, [&](Recordset& row) { ExportRecord::write(out, u"Customer"_s, row, ExportRecord::customer()); });
    return out.text();
}

std::int32_t SiteDataExport::requestedSynchID(const pugi::xml_document& xmlData)
{
    const pugi::xpath_node found = xmlData.select_node("//SynchID");
    if (!found)
        return 0;
    return wholeNumber32(textOf(found.node())).value_or(0);
}

QString SiteDataExport::ProcessBillingRequest(const pugi::xml_document& xmlData)
{
    return GetLocalBillingData(requestedSynchID(xmlData));
}

QString SiteDataExport::ProcessCustomersAccountsRequest(const pugi::xml_document& xmlData)
{
    return GetLocalCustomerAccounts(requestedSynchID(xmlData));
}

QString SiteDataExport::ProcessCustomerBalanceChanges(const pugi::xml_document& xmlData)
{
    return GetLocalCABalanceChanges(requestedSynchID(xmlData));
}

} // namespace ov
