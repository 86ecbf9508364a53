#pragma once

#include <QString>

namespace ov {

class WebRequest;
class WebResponse;

// Runs a page script (.asp). filePath is the real absolute path of an existing
// page inside the web root. The runner writes and ends the response, on the
// server's thread, before it returns.
class PageRunner {
public:
    virtual ~PageRunner() = default;
    virtual void runPage(const QString& filePath, WebRequest& request, WebResponse& response) = 0;
};

} // namespace ov
