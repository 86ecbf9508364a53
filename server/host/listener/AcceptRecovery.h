#pragma once

class QTcpServer;

namespace ov {

// A listening socket that could not take a connection (out of descriptors, or
// the client reset it first) stops taking any until told to go on: this tells
// it to go on shortly after, so one failure does not lock every later client out.
class AcceptRecovery {
public:
    static constexpr int ResumeMs = 100;

    static void watch(QTcpServer& server);
};

} // namespace ov
