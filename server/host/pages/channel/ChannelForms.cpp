#include "server/host/pages/channel/ChannelForms.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

} // namespace

ChannelForms::ChannelForms(DispatchPtr host, std::shared_ptr<LoopSteps> steps)
    : host_(std::move(host)), steps_(std::move(steps))
{
}

QString ChannelForms::key(const QString& member, CallKind kind)
{
    return member.toCaseFolded() + u'\t' + QString::number(int(kind));
}

const ChannelForms::ClassMembers& ChannelForms::classOf(const DispatchPtr& remote)
{
    const QString type = remote->typeName();
    {
        std::lock_guard lock(mutex_);
        const auto found = classes_.find(type);
        if (found != classes_.end())
            return found->second;
    }
    ClassMembers members;
    steps_->run([&] {
        members.names = remote->memberNames();
        const DispatchResult forms = host_->call(u"MemberForms"_s, {Variant(remote)});
        if (!forms.ok() || !forms.value().isArray())
            return;
        for (const Variant& item : forms.value().asArray().elements()) {
            const QStringList parts = item.type() == Variant::Type::String ? item.asString().split(u'\t') : QStringList();
            if (parts.size() != 5)
                continue;
            members.forms.insert(key(parts[0], CallKind(parts[1].toUInt())),
                                 MemberForm{parts[2].toInt(), parts[3].toInt(), parts[4] == u"1"_s});
        }
    });
    std::lock_guard lock(mutex_);
    return classes_.try_emplace(type, std::move(members)).first->second;
}

std::optional<MemberForm> ChannelForms::memberForm(const DispatchPtr& remote, const QString& member, CallKind kind)
{
    const ClassMembers& members = classOf(remote);
    std::lock_guard lock(mutex_);
    const auto found = members.forms.constFind(key(member, kind));
    if (found == members.forms.cend())
        return std::nullopt;
    return *found;
}

QStringList ChannelForms::memberNames(const DispatchPtr& remote)
{
    const ClassMembers& members = classOf(remote);
    std::lock_guard lock(mutex_);
    return members.names;
}

} // namespace ov
