#pragma once

#include "common/automation/Dispatch.h"
#include "server/host/pages/channel/LoopSteps.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace ov {

// In a page's worker process: the members of the server's objects as their
// classes declare them (names and forms), asked of the server's PageHost once
// per class and kept, so that a page reads obj.Name of an object across the
// channel as it reads it beside the loop. The asking runs on the worker's
// main thread, which owns the channel.
class ChannelForms {
public:
    ChannelForms(DispatchPtr host, std::shared_ptr<LoopSteps> steps);

    std::optional<MemberForm> memberForm(const DispatchPtr& remote, const QString& member, CallKind kind);
    QStringList memberNames(const DispatchPtr& remote);
    const std::shared_ptr<LoopSteps>& steps() const { return steps_; }

private:
    struct ClassMembers {
        QStringList names;
        QHash<QString, MemberForm> forms; // by case-folded name and kind
    };

    const ClassMembers& classOf(const DispatchPtr& remote);
    static QString key(const QString& member, CallKind kind);

    DispatchPtr host_;
    std::shared_ptr<LoopSteps> steps_;
    std::mutex mutex_;
    std::map<QString, ClassMembers> classes_; // nodes stay where they are
};

} // namespace ov
