/*
 * Builds the kinds of DispatchResult and turns the convenience calls into invoke, the one virtual
 * entry point, each with its own CallKind.
 */
#include "common/automation/Dispatch.h"

namespace ov {

DispatchResult DispatchResult::failure(int code, const QString& description, const QString& source)
{
    return failure(Failure{code, source, description});
}

DispatchResult DispatchResult::failure(Failure error)
{
    DispatchResult result;
    result.failed_ = true;
    result.error_ = std::move(error);
    return result;
}

DispatchResult DispatchResult::later(std::shared_ptr<LaterAnswer> answer)
{
    DispatchResult result;
    // failed_ stays false, so ok() is true even while the answer is pending; laterAnswer() tells
    // the two apart.
    result.later_ = std::move(answer);
    return result;
}

const Variant& argumentAt(const Arguments& args, std::size_t index)
{
    // Static, because the function returns a reference that must outlive the call.
    static const Variant missing = Variant::missing();
    if (index >= args.size())
        return missing;
    return args[index];
}

DispatchResult Dispatch::call(const QString& member, Arguments args)
{
    // args is this function's own copy, so what the callee writes into it does not reach the
    // caller; use invoke directly for by-reference arguments.
    return invoke(member, CallKind::MethodOrGet, args);
}

DispatchResult Dispatch::get(const QString& member, Arguments args)
{
    return invoke(member, CallKind::PropertyGet, args);
}

DispatchResult Dispatch::let(const QString& member, Variant value)
{
    Arguments args{std::move(value)};
    return invoke(member, CallKind::PropertyLet, args);
}

DispatchResult Dispatch::setObject(const QString& member, DispatchPtr object)
{
    Arguments args{Variant(std::move(object))};
    return invoke(member, CallKind::PropertySet, args);
}

} // namespace ov
