#include "server/host/pages/channel/ChannelObject.h"

#include "common/rpc/RemoteObject.h"
#include "server/host/pages/channel/ArrayItems.h"

namespace ov {

ChannelObject::ChannelObject(DispatchPtr remote, std::shared_ptr<ChannelForms> forms)
    : remote_(std::move(remote)), forms_(std::move(forms))
{
}

DispatchPtr ChannelObject::of(DispatchPtr remote, std::shared_ptr<ChannelForms> forms)
{
    if (!remote)
        return nullptr;
    return DispatchPtr(new ChannelObject(std::move(remote), std::move(forms)));
}

Variant ChannelObject::outward(const Variant& value)
{
    if (value.isObject()) {
        const auto* crossing = dynamic_cast<const ChannelObject*>(value.asObject().get());
        return crossing ? Variant(crossing->remote_) : value;
    }
    return withEachArrayItem(value, &ChannelObject::outward);
}

Variant ChannelObject::inward(const Variant& value) const
{
    if (value.isObject()) {
        const DispatchPtr& object = value.asObject();
        if (!dynamic_cast<const rpc::RemoteObject*>(object.get()))
            return value;
        return Variant(of(object, forms_));
    }
    return withEachArrayItem(value, [this](const Variant& item) { return inward(item); });
}

DispatchResult ChannelObject::invoke(const QString& member, CallKind kind, Arguments& args)
{
    Arguments sent(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        sent[i] = outward(args[i]);
    DispatchResult result = remote_->invoke(member, kind, sent);
    for (std::size_t i = 0; i < args.size(); ++i)
        args[i] = inward(sent[i]);
    if (result.ok())
        return DispatchResult(inward(result.value()));
    return result;
}

} // namespace ov
