#pragma once

#include <QtGlobal>

#include <chrono>

namespace ov {

// What one web client may cost the server: how long a request may take to
// arrive, how long a connection may stay idle, how many connections one
// address and all together may hold, and how large a request may be. Read
// from [WebHost] of the settings at start; a value missing, not a number or
// not above 0 keeps its default.
struct WebLimits {
    static constexpr int DefaultHeaderTimeoutSeconds = 5;
    static constexpr int DefaultStallTimeoutSeconds = 10;
    static constexpr int DefaultKeepAliveSeconds = 5;
    static constexpr int DefaultMaxConnectionsPerAddress = 32;
    static constexpr int DefaultMaxConnections = 1024;
    static constexpr int DefaultMaxHeaderBytes = 64 * 1024;
    static constexpr int DefaultMaxHeaderLines = 100;
    static constexpr qint64 BodyBytes = 16 * 1024 * 1024;
    static constexpr int DefaultMaxBodyBytesHeld = 64 * 1024 * 1024;
    static constexpr int DefaultMaxAnswerBytesHeld = 4 * 1024 * 1024;

    // The request line and headers must be in within this from the connection's
    // start, or from the first byte of a later request.
    std::chrono::milliseconds headerTimeout{std::chrono::seconds(DefaultHeaderTimeoutSeconds)};
    // A body being received, or an answer being sent, must move within this.
    std::chrono::milliseconds stallTimeout{std::chrono::seconds(DefaultStallTimeoutSeconds)};
    // A kept-alive connection with no request under way closes after this.
    std::chrono::milliseconds keepAlive{std::chrono::seconds(DefaultKeepAliveSeconds)};
    int maxConnectionsPerAddress = DefaultMaxConnectionsPerAddress;
    // The most the web host holds at once; the process's open-file limit may lower it.
    int maxConnections = DefaultMaxConnections;
    qint64 maxHeaderBytes = DefaultMaxHeaderBytes;
    int maxHeaderLines = DefaultMaxHeaderLines;
    qint64 maxBodyBytes = BodyBytes;
    // The bytes of request bodies held at once over all connections (WebBodyBudget).
    qint64 maxBodyBytesHeld = DefaultMaxBodyBytesHeld;
    // The bytes of pages' answers waiting for their clients at once over all
    // connections (WebBodyBudget): past its share, a page's answer waits in its worker.
    qint64 maxAnswerBytesHeld = DefaultMaxAnswerBytesHeld;

    static WebLimits fromSettings();
};

} // namespace ov
