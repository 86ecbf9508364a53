#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/OVdb.h"
#include "server/host/pages/workers/PageFailureLog.h"

#include <functional>

namespace ov {

// What a page's worker reaches of the server beside the objects a page calls:
// the published object "Orvane" itself (Published), the database file its
// data objects open, the active shift for the page's writes, the event log
// and the forms of the members of an object that crosses to the worker, so
// that a page reads obj.Name there as it would read it beside the loop.
// Each member is one short step on the loop. A page's failure goes to the
// pool's bound (PageFailureLog), kept here beside the loop, which writes its
// lines and, once the minute is over or at the stop, its count.
//   Published  DatabaseFile  ActiveShift  WriteLog(text)  MemberForms(object)
//   PageFailed(page, reason, where, text)
class PageHost : public Dispatchable<PageHost> {
public:
    // `published` gives the object "Orvane" when asked (it may be published
    // after the host is made); `failures` is the pool's bound.
    PageHost(std::function<DispatchPtr()> published, PageFailureLog& failures)
        : published_(std::move(published)), failures_(&failures)
    {
    }
    explicit PageHost(DispatchPtr published) : published_([published] { return published; }) {}

    static const MemberTable<PageHost>& members();

    DispatchPtr published() const { return published_ ? published_() : nullptr; }
    QString DatabaseFile() const;
    std::int32_t ActiveShift() const;
    void WriteLog(const QString& text) const;
    // `page` and `where` are paths from the web root; `reason` a PageFailureLog::Reason.
    void PageFailed(const QString& page, std::int32_t reason, const QString& where, const QString& text) const;
    // Per member of the object, "name kind arguments optional value" (tab
    // separated; kind is CallKind's number) for the forms it declares.
    static QStringList MemberForms(const DispatchPtr& object);

private:
    OVdbPtr dataStore() const;

    std::function<DispatchPtr()> published_;
    PageFailureLog* failures_ = nullptr;
};

} // namespace ov
