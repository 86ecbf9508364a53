#pragma once

#include "common/automation/Dispatch.h"

namespace ov {

class WorkerDatabase;

// The published object "Orvane" as a page's script has it on its worker: each
// member is the loop's object's, called through `onLoop` (a LoopDispatch),
// but the data objects are the page's own (WorkerDatabase): GetConnection of
// a file is checked and opened where the page runs, without a call to the
// loop (of anything else than a text, the loop's is handed over or opened
// again there), and OVDatabase, called or read, gives the worker's gateway in
// place of the loop's.
class PageGateway : public Dispatch {
public:
    PageGateway(DispatchPtr onLoop, WorkerDatabase& database);

    QString typeName() const override { return onLoop_->typeName(); }
    QStringList memberNames() const override { return onLoop_->memberNames(); }
    std::optional<MemberForm> memberForm(const QString& member, CallKind kind) const override
    {
        return onLoop_->memberForm(member, kind);
    }
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override;

private:
    // The object a LoopDispatch result stands for, as type T; null for any other.
    template <class T>
    static std::shared_ptr<T> handedOver(const DispatchResult& result);
    static bool isA(const DispatchResult& result, const QString& typeName);

    DispatchPtr onLoop_;
    WorkerDatabase& database_;
};

} // namespace ov
