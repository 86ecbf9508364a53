// Visited pages of a session, and the suite billing records of a bill.
#include "server/sessions/OVBill.h"

#include "common/automation/Conversions.h"
#include "server/datastore/ReaderRows.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {
const QString SchemeSeparator = QStringLiteral("//");
const QChar Slash = QLatin1Char('/');
const QChar Query = QLatin1Char('?');
} // namespace

void OVBill::UrlNavigation(const QString& cUrl)
{
    if (hasUrlList_) // a refused logon keeps no list
        urls_ << cUrl;
}

// The segment after position StartPos (counted from 1) up to and with the next
// "/", or to the end.
QString OVBill::GetString(const QString& s, int StartPos)
{
    if (StartPos <= 0)
        return s;
    const qsizetype slash = s.indexOf(Slash, StartPos);
    return slash < 0 ? s.mid(StartPos) : s.mid(StartPos, slash - StartPos + 1);
}

void OVBill::ParseUrl(const QString& URL, QString& sUrlDomain, QString& sUrlLevel1, QString& sUrlLevel2)
{
    const qsizetype separator = URL.indexOf(SchemeSeparator);
    QString consumed;
    if (separator < 0) {
        consumed = URL;
    } else {
        const int afterScheme = static_cast<int>(separator) + 2; // position p + 1, counted from 1
        consumed = URL.left(afterScheme) + GetString(URL, afterScheme);
    }
    QString domain = consumed;
    if (domain.endsWith(Slash))
        domain.chop(1);
    sUrlDomain = domain;
    QString* levels[] = {&sUrlLevel1, &sUrlLevel2};
    for (QString* level : levels) {
        if (consumed.size() >= URL.size())
            break;
        QString segment = GetString(URL, static_cast<int>(consumed.size()));
        consumed += segment;
        const qsizetype query = segment.indexOf(Query);
        if (query >= 0)
            segment = segment.left(query);
        else if (segment.endsWith(Slash))
            segment.chop(1);
        *level = segment;
    }
}

void OVBill::AddUrlsToDatabase()
{
    for (const QString& url : urls_) {
        QString domain, level1, level2;
        ParseUrl(url, domain, level1, level2);
        const qsizetype query = url.indexOf(Query);
        // Statistics only: an address not recorded is skipped and the others still are.
        (void)billing_.store.addUrlStat(billId_, CurrentUser(), query < 0 ? url : url.left(query), domain, level1,
                                        level2);
    }
}

// A quantity or rate below zero is a correction and is recorded as given.
bool OVBill::AddQLTPrintingBill(std::int32_t bID, const QString& wsName, const QString& customer,
                                const QString& ServiceId, double ServiceQuantity, Currency ServiceRate)
{
    SuiteRecord record;
    record.bill = bID;
    record.amount = ServiceRate.toDouble() * ServiceQuantity;
    record.customer = customer;
    record.time = AutomationDate::fromDateTime(context_.clock->now());
    record.wsName = wsName;
    const auto hub = parent_.Parent.lock();
    if (hub) {
        record.shift = context_.shift.id();
        if (const auto ws = hub->Item(wsName))
            record.suite = ws->Suite;
    }
    if (customer_)
        record.customerGroup = RateGroup();
    record.serviceId = ServiceId;
    const RecordsetPtr service = billing_.store.service(ServiceId);
    if (hasRow(service).value_or(false)) {
        record.description = toText(service->value(QStringLiteral("sDescription")));
        record.unit = toText(service->value(QStringLiteral("sUnit")));
    }
    record.quantity = ServiceQuantity;
    record.rate = ServiceRate;
    record.dayId = context_.clock->now().date().dayOfYear();
    const Expected<std::int32_t> stored = billing_.store.addSuiteRecord(record);
    if (billing_.suiteLink)
        billing_.suiteLink->NewQLTBill(stored.value_or(0));
    return stored.has_value();
}

} // namespace ov
