#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace ov::console {

// What a window lets a click or a right click in its page go on to do. The
// bridge script decides it on the spot, so it lives in the script's text.
struct PagePolicy {
    bool clickGoesOn = true;  // a link is followed, a form submitted
    bool contextMenu = false; // the browser's own context menu may show
};

// The object that the bridge script reaches over the web channel: each call
// carries one JSON message of one document.
class PageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The name the script knows the object by.
    static QString channelName();
    // qwebchannel.js and the bridge script, with the policy written in.
    static QString scriptSource(const PagePolicy& policy);
    // A statement that changes the policy of a document already shown.
    static QString policyStatement(const PagePolicy& policy);
    // The script of the page's own world that has a form sent by script ask the bridge first.
    static QString scriptSubmitGuardSource();
    // A statement that tells the document shown that no submission of it is on its way.
    static QString submissionOverStatement();

    Q_INVOKABLE void report(const QString& message);

signals:
    void messageArrived(const QJsonObject& message);
};

} // namespace ov::console
