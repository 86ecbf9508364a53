#pragma once

#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <QString>

namespace ov {

// Runs a page script (.asp). filePath is the real absolute path of an existing
// page inside the web root. The runner writes and ends the response on the
// server's thread: before it returns, or later, when it has deferred the
// response (a page run beside the loop).
class PageRunner {
public:
    virtual ~PageRunner() = default;
    virtual void runPage(const QString& filePath, const WebRequestPtr& request, const WebResponsePtr& response) = 0;
};

} // namespace ov
