#include "server/host/pages/LateJobFilter.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstring>

namespace ov {

namespace {

// The object that receives the engine's promise reactions.
constexpr const char* ReactionReceiver = "QV4::Promise::ReactionHandler";

} // namespace

LateJobFilter::LateJobFilter()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LateJobFilter::~LateJobFilter()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool LateJobFilter::eventFilter(QObject* watched, QEvent* event)
{
    return event->type() >= QEvent::User && watched
        && std::strcmp(watched->metaObject()->className(), ReactionReceiver) == 0;
}

} // namespace ov
