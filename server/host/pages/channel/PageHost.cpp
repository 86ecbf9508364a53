/*
 * Answers a page worker's requests for server data by looking the data store up afresh through the
 * published object each time. The C++ methods hold the logic, and the member table at the end
 * exposes them by name with their arguments converted. A missing store is no error: readers give
 * an empty string or 0 and log lines are dropped.
 */
#include "server/host/pages/channel/PageHost.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

// Null when nothing is published, when the call fails, when it yields no object, or when that
// object is not an OVdb; callers test for null before each use.
OVdbPtr PageHost::dataStore() const
{
    const DispatchPtr orvane = published();
    if (!orvane)
        return nullptr;
    const DispatchResult found = orvane->call(u"OVDatabase"_s);
    return found.ok() && found.value().isObject() ? std::dynamic_pointer_cast<OVdb>(found.value().asObject()) : nullptr;
}

QString PageHost::DatabaseFile() const
{
    const OVdbPtr store = dataStore();
    return store && store->cnn ? store->cnn->connectionString() : QString();
}

std::int32_t PageHost::ActiveShift() const
{
    const OVdbPtr store = dataStore();
    return store && store->activeShiftSource() ? store->activeShiftSource()->ActiveShift() : 0;
}

void PageHost::WriteLog(const QString& text) const
{
    if (const OVdbPtr store = dataStore())
        store->WriteLog(u"N/A"_s, text);
}

void PageHost::PageFailed(const QString& page, std::int32_t reason, const QString& where, const QString& text) const
{
    // The range is checked before the cast, so a number outside 0 to Limit never becomes a Reason.
    // Without a failure log, as after the one-argument constructor, the report is dropped.
    if (!failures_ || reason < 0 || reason > std::int32_t(PageFailureLog::Reason::Limit))
        return;
    // The log decides which lines come out of one report; there may be several, and each is
    // written as its own entry.
    for (const QString& line : failures_->report(page, PageFailureLog::Reason(reason), where, text))
        WriteLog(line);
}

QStringList PageHost::MemberForms(const DispatchPtr& object)
{
    QStringList forms;
    if (!object)
        return forms;
    for (const QString& name : object->memberNames()) {
        // A name may declare a form for both kinds and then gives two lines; a kind without a form
        // gives none.
        for (const CallKind kind : {CallKind::PropertyGet, CallKind::Method}) {
            if (const auto form = object->memberForm(name, kind))
                forms << QStringList{name, QString::number(int(kind)), QString::number(form->arguments),
                                     QString::number(form->optional), QString::number(int(form->givesValue))}
                             .join(u'\t');
        }
    }
    return forms;
}

const MemberTable<PageHost>& PageHost::members()
{
    using H = PageHost;
    // Built once, on the first call, and shared by every PageHost; the object to act on is handed
    // to each entry as h.
    static const MemberTable<H> table = [] {
        MemberTable<H> t(u"PageHost"_s);
        t.get(u"Published"_s, [](H& h, Arguments&) { return DispatchResult(Variant(h.published())); })
            .get(u"DatabaseFile"_s, [](H& h) { return h.DatabaseFile(); })
            .get(u"ActiveShift"_s, [](H& h) { return h.ActiveShift(); })
            .method(u"WriteLog"_s, [](H& h, const QString& text) { h.WriteLog(text); })
            .method(u"PageFailed"_s, [](H& h, const QString& page, std::int32_t reason, const QString& where,
                                        const QString& text) { h.PageFailed(page, reason, where, text); })
            .method(u"MemberForms"_s, [](H&, Arguments& a) {
                // A missing or non-object first argument becomes null, for which MemberForms gives
                // an empty list, so the caller gets an empty array instead of an error.
                const DispatchPtr object = !a.empty() && a[0].isObject() ? a[0].asObject() : nullptr;
                std::vector<Variant> items;
                for (const QString& form : MemberForms(object))
                    items.emplace_back(form);
                return DispatchResult(Variant(VariantArray::fromList(std::move(items))));
            });
        return t;
    }();
    return table;
}

} // namespace ov
