#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/OVdb.h"

#include <functional>

namespace ov {

// What a page's worker reaches of the server beside the objects a page calls:
// the published object "Orvane" itself (Published), the database file its
// data objects open, the active shift for the page's writes, the event log
// and the forms of the members of an object that crosses to the worker, so
// that a page reads obj.Name there as it would read it beside the loop.
// Each member is one short step on the loop.
//   Published  DatabaseFile  ActiveShift  WriteLog(text)  MemberForms(object)
class PageHost : public Dispatchable<PageHost> {
public:
    // `published` gives the object "Orvane" when asked (it may be published
    // after the host is made).
    explicit PageHost(std::function<DispatchPtr()> published) : published_(std::move(published)) {}
    explicit PageHost(DispatchPtr published) : published_([published] { return published; }) {}

    static const MemberTable<PageHost>& members();

    DispatchPtr published() const { return published_ ? published_() : nullptr; }
    QString DatabaseFile() const;
    std::int32_t ActiveShift() const;
    void WriteLog(const QString& text) const;
    // Per member of the object, "name kind arguments optional value" (tab
    // separated; kind is CallKind's number) for the forms it declares.
    static QStringList MemberForms(const DispatchPtr& object);

private:
    OVdbPtr dataStore() const;

    std::function<DispatchPtr()> published_;
};

} // namespace ov
