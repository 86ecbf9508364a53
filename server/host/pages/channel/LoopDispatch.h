#pragma once

#include "common/automation/Dispatch.h"
#include "server/host/pages/channel/LoopSteps.h"

#include <memory>

namespace ov {

// An object the server's loop owns as a page's worker sees it: each call runs
// on the loop as one step (LoopSteps) and hands its result back. What crosses
// is copied: an object in a result or in an argument written back reaches the
// worker as a LoopDispatch of its own, one of the worker's passed in reaches
// the loop as the object itself, and arrays are copied whole. The object is
// let go on the loop. A call the loop refuses (the server stops) fails. A
// call the loop answers later (LaterAnswer) holds the page until it is
// answered; the loop serves others meanwhile.
class LoopDispatch : public Dispatch {
public:
    static constexpr int StoppingError = 440;

    // The object wrapped for a worker; null stays null.
    static DispatchPtr of(DispatchPtr object, std::shared_ptr<LoopSteps> steps);
    ~LoopDispatch() override;

    QString typeName() const override { return object_->typeName(); }
    QStringList memberNames() const override { return object_->memberNames(); }
    std::optional<MemberForm> memberForm(const QString& member, CallKind kind) const override
    {
        return object_->memberForm(member, kind);
    }
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override;

    const DispatchPtr& object() const { return object_; }

private:
    LoopDispatch(DispatchPtr object, std::shared_ptr<LoopSteps> steps);
    // Values going to the loop: the loop's objects unwrapped, arrays copied.
    static Variant toLoop(const Variant& value);
    // Values coming back: objects wrapped, arrays copied.
    Variant toWorker(const Variant& value) const;
    // The settled answer of a call the loop answers later, made the worker's.
    DispatchResult answered(const DispatchResult& settled) const;

    DispatchPtr object_;
    std::shared_ptr<LoopSteps> steps_;
};

} // namespace ov
