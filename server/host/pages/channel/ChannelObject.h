#pragma once

#include "common/automation/Dispatch.h"
#include "server/host/pages/channel/ChannelForms.h"

#include <memory>

namespace ov {

// In a page's worker process: an object of the server's, reached over the
// worker's channel (a proxy of the local object protocol), with the members
// its class declares (ChannelForms). Its calls run on the worker's main
// thread, which owns the channel (a LoopDispatch hands them there); what
// comes back from them is wrapped alike, and one of them passed in goes back
// as the server's object it stands for.
class ChannelObject : public Dispatch {
public:
    static DispatchPtr of(DispatchPtr remote, std::shared_ptr<ChannelForms> forms);

    QString typeName() const override { return remote_->typeName(); }
    QStringList memberNames() const override { return forms_->memberNames(remote_); }
    std::optional<MemberForm> memberForm(const QString& member, CallKind kind) const override
    {
        return forms_->memberForm(remote_, member, kind);
    }
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override;

private:
    ChannelObject(DispatchPtr remote, std::shared_ptr<ChannelForms> forms);
    static Variant outward(const Variant& value);
    Variant inward(const Variant& value) const;

    DispatchPtr remote_;
    std::shared_ptr<ChannelForms> forms_;
};

} // namespace ov
