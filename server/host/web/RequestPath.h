#pragma once

#include <QString>

namespace ov {

// What the request filter reads from a request's path: "/index.asp" and "/"
// are top-level with no folder, "/ovm/x.asp" has the folder "ovm",
// "/customersync" (no closing slash) is top-level.
struct RequestPath {
    QString path;     // lower-cased
    QString ending;   // the last three characters; empty for a shorter path
    QString folder;   // between the first character and the next "/", lower-cased
    bool topLevel = true;

    static RequestPath of(const QString& requestPath);
    // The folders of the console's pages and the server window's (/ovm/,
    // /ovt/), which answer only the machine itself or a login.
    bool inConsoleFolder() const;
};

} // namespace ov
