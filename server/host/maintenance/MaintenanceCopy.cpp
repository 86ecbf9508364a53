#include "server/host/maintenance/MaintenanceCopy.h"

#include "server/datastore/DatabaseHold.h"
#include "server/datastore/WriteTurn.h"

#include <QMetaObject>

namespace ov {

namespace {

using Step = MaintenanceCopy::Step;

Unexpected<QString> failure(const QString& description)
{
    return Unexpected<QString>(description);
}

} // namespace

MaintenanceCopy::MaintenanceCopy(Job job, QObject* loop, Done done)
    : job_(std::move(job)), loop_(loop), done_(std::move(done))
{
    WriteTurn::copyBegins();
    thread_ = std::thread([this] { run(); });
}

MaintenanceCopy::~MaintenanceCopy()
{
    abandon();
    WriteTurn::copyEnds();
}

void MaintenanceCopy::abandon()
{
    abandoned_ = true;
    {
        const std::lock_guard lock(holdMutex_);
        if (hold_)
            hold_->interrupt();
    }
    if (thread_.joinable())
        thread_.join();
}

void MaintenanceCopy::run()
{
    outcome_ = job_.source.isEmpty() ? compact() : restore();
    if (abandoned_)
        return;
    QMetaObject::invokeMethod(
        loop_.data(), [done = done_, outcome = *outcome_] { done(outcome); }, Qt::QueuedConnection);
}

Step MaintenanceCopy::compact()
{
    return replaceHeld([this](DatabaseHold& hold) { return hold.compactInto(job_.copy); });
}

Step MaintenanceCopy::restore()
{
    // A copy left by a restore that the process did not live to finish.
    DatabaseCopy::discard(job_.copy);
    // The source is copied before the live file is held: it may be that file.
    if (Step copied = DatabaseCopy::copyInto(job_.source, job_.copy); !copied)
        return copied;
    if (abandoned_) {
        DatabaseCopy::discard(job_.copy);
        return stopped();
    }
    return replaceHeld([](DatabaseHold&) -> Step { return {}; });
}

// From the hold until the copy has replaced the file nothing commits to it,
// so no change answered as done is left behind in the replaced file.
Step MaintenanceCopy::replaceHeld(const std::function<Step(DatabaseHold&)>& makeCopy)
{
    auto hold = DatabaseHold::take(job_.file);
    if (!hold) {
        if (!job_.source.isEmpty())
            DatabaseCopy::discard(job_.copy);
        return failure(hold.error());
    }
    setHold(hold->get());
    Step made = abandoned_ ? stopped() : makeCopy(**hold);
    if (made && job_.whileHeld)
        job_.whileHeld(abandoned_);
    if (made)
        made = install(**hold);
    else if (!job_.source.isEmpty())
        DatabaseCopy::discard(job_.copy);
    setHold(nullptr);
    if (made)
        DatabaseHold::keepRetired(std::move(hold.value()));
    return made;
}

// The copy is checked and moved over the held file; it is removed when it
// fails, or when the server stops before it is in place.
Step MaintenanceCopy::install(DatabaseHold& hold)
{
    Step checked = DatabaseCopy::checkIntegrity(job_.copy);
    if (checked)
        checked = DatabaseCopy::checkSchema(job_.copy);
    if (checked && abandoned_)
        checked = stopped();
    if (checked)
        checked = hold.replaceBy(job_.copy);
    if (!checked)
        DatabaseCopy::discard(job_.copy);
    return checked;
}

Step MaintenanceCopy::stopped() const
{
    return failure(QStringLiteral("The server stops: the copy was abandoned and removed, and the database file is as "
                                  "it was."));
}

void MaintenanceCopy::setHold(DatabaseHold* hold)
{
    const std::lock_guard lock(holdMutex_);
    hold_ = hold;
    if (hold_ && abandoned_)
        hold_->interrupt();
}

} // namespace ov
