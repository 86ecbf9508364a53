/*
 * Resumes a listener 100 ms after an accept error; with the listener as context, neither handler
 * nor timer runs once it is destroyed.
 */
#include "server/host/listener/AcceptRecovery.h"

#include <QPointer>
#include <QTcpServer>
#include <QTimer>

namespace ov {

void AcceptRecovery::watch(QTcpServer& server)
{
    QObject::connect(&server, &QTcpServer::acceptError, &server, [listener = &server] {
        QTimer::singleShot(ResumeMs, listener, [listener] {
            if (listener->isListening())
                listener->resumeAccepting();
        });
    });
}

} // namespace ov
