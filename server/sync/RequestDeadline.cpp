#include "server/sync/RequestDeadline.h"

#include <QNetworkReply>
#include <QTimer>

namespace ov {

void RequestDeadline::limit(QNetworkReply& reply, int timeoutMs)
{
    auto* deadline = new QTimer(&reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, &reply, [&reply] {
        if (reply.isRunning())
            reply.abort();
    });
    QObject::connect(&reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(timeoutMs);
}

} // namespace ov
