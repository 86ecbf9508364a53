#pragma once

#include "common/automation/Dispatch.h"
#include "server/host/web/WebRequest.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

namespace ov {

// One page to run, as the loop hands it to a worker: everything the worker
// needs is a copy or an object the worker only reads (the request), apart
// from `published`, the loop's own object, which the worker reaches only
// through steps on the loop.
struct PageJob {
    QString filePath;
    WebRequestPtr request;
    DispatchPtr published;
    // The server's PageHost (PageHost.h): on the loop, or its proxy in a
    // worker process; reached through steps only, as `published`.
    DispatchPtr host;
    QString accessCode;
    std::chrono::milliseconds timeLimit{0};
    std::size_t memoryLimit = 0;
    // How long each call of the page into the server's objects looks for its
    // answer before it sleeps (ObjectClient::setSpinBeforeWait); none when
    // the processors are wanted elsewhere.
    std::chrono::microseconds callSpin{0};
    // Set on the loop when the client goes before its answer: a page not
    // yet begun is then not run.
    std::shared_ptr<const std::atomic<bool>> clientGone;
};

} // namespace ov
