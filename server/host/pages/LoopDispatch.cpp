#include "server/host/pages/LoopDispatch.h"

#include "server/host/pages/ArrayItems.h"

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
    const bool ran = steps_->run([&] {
        result = object_->invoke(member, kind, onLoop);
        // What the loop hands back is made the worker's before the step ends:
        // nothing of it is shared with the loop afterwards.
        if (result.ok())
            result = DispatchResult(toWorker(result.value()));
        for (std::size_t i = 0; i < args.size(); ++i)
            args[i] = toWorker(onLoop[i]);
    });
    if (!ran)
        return DispatchResult::failure(StoppingError, u"The server is stopping"_s, typeName() + u'.' + member);
    return result;
}

} // namespace ov
