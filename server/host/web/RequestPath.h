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
};

} // namespace ov
