#include "server/hub/AutomaticShift.h"

#include "common/automation/Clock.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/ServerContext.h"

#include <utility>

namespace ov {

namespace {
const QString ShiftLogSource = QStringLiteral("N/A");
} // namespace

AutomaticShift::AutomaticShift(ServerContext& context, OVWorkstations& hub, std::int16_t number, QString employee)
    : context_(context), hub_(hub), number_(number), employee_(std::move(employee))
{
}

void AutomaticShift::open()
{
    std::optional<Failure> refused;
    lastTryMs_ = context_.clock->elapsedMs();
    hub_.openAutomaticShift(number_, employee_, &refused);
    if (!refused)
        return;
    waiting_ = true;
    context_.report(ShiftLogSource,
                    QStringLiteral("The automatic shift of %1 could not be opened at the start (%2): it is opened as "
                                   "soon as the store takes writes; logons are refused until then.")
                        .arg(employee_, refused->description.isEmpty() ? refused->toString() : refused->description));
}

void AutomaticShift::second()
{
    if (!waiting_ || !context_.keptWrites.empty())
        return;
    if (context_.clock->elapsedMs() - lastTryMs_ < RetryMs)
        return;
    waiting_ = tryOpen();
}

bool AutomaticShift::tryOpen()
{
    std::optional<Failure> refused;
    lastTryMs_ = context_.clock->elapsedMs();
    hub_.openAutomaticShift(number_, employee_, &refused);
    return refused.has_value();
}

} // namespace ov
