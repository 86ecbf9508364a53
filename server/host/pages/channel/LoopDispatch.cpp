#include "server/host/pages/channel/LoopDispatch.h"

#include "common/automation/LaterAnswer.h"
#include "server/host/pages/channel/ArrayItems.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

LoopDispatch::LoopDispatch(DispatchPtr object, std::shared_ptr<LoopSteps> steps)
    : object_(std::move(object)), steps_(std::move(steps))
{
}

DispatchPtr LoopDispatch::of(DispatchPtr object, std::shared_ptr<LoopSteps> steps)
{
    if (!object)
        return nullptr;
    return DispatchPtr(new LoopDispatch(std::move(object), std::move(steps)));
}

LoopDispatch::~LoopDispatch()
{
    // The loop's object may end here: it ends on the loop.
    steps_->post([object = std::move(object_)]() mutable { object.reset(); });
}

Variant LoopDispatch::toLoop(const Variant& value)
{
    if (value.isObject()) {
        const auto* crossing = dynamic_cast<const LoopDispatch*>(value.asObject().get());
        return crossing ? Variant(crossing->object_) : value;
    }
    return withEachArrayItem(value, &LoopDispatch::toLoop);
}

Variant LoopDispatch::toWorker(const Variant& value) const
{
    if (value.isObject()) {
        const DispatchPtr& object = value.asObject();
        if (!object || dynamic_cast<const LoopDispatch*>(object.get()))
            return value;
        return Variant(of(object, steps_));
    }
    return withEachArrayItem(value, [this](const Variant& item) { return toWorker(item); });
}

DispatchResult LoopDispatch::invoke(const QString& member, CallKind kind, Arguments& args)
{
    Arguments onLoop(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        onLoop[i] = toLoop(args[i]);
    DispatchResult result;
    std::shared_ptr<LaterAnswer> later;
    const bool ran = steps_->run([&] {
        result = object_->invoke(member, kind, onLoop);
        later = result.laterAnswer();
        // What the loop hands back is made the worker's before the step ends:
        // nothing of it is shared with the loop afterwards.
        if (result.ok() && !later)
            result = DispatchResult(toWorker(result.value()));
        for (std::size_t i = 0; i < args.size(); ++i)
            args[i] = toWorker(onLoop[i]);
    });
    if (!ran)
        return DispatchResult::failure(StoppingError, u"The server is stopping"_s, typeName() + u'.' + member);
    // A call the loop answers later (a compaction): the page waits here, on
    // its own thread, while the loop goes on.
    if (later && !later->settled() && steps_->onLoop())
        return DispatchResult::failure(StoppingError, u"The call is answered once its work is done, which the loop "
                                                      "that would wait for it cannot see through."_s,
                                       typeName() + u'.' + member);
    if (later)
        return answered(later->wait());
    return result;
}

// A later answer is settled on the loop with values of the loop's.
DispatchResult LoopDispatch::answered(const DispatchResult& settled) const
{
    DispatchResult result = settled;
    const bool ran = steps_->run([&] {
        if (result.ok())
            result = DispatchResult(toWorker(result.value()));
    });
    if (!ran)
        return DispatchResult::failure(StoppingError, u"The server is stopping"_s, typeName());
    return result;
}

} // namespace ov
