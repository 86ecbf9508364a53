#pragma once

class QNetworkReply;

namespace ov {

// The time a request to the central server may take as a whole, from the
// connect to the last byte of its reply: a peer that answers slowly, a byte at
// a time, is cut off as surely as one that never answers.
class RequestDeadline {
public:
    // Aborts the reply once `timeoutMs` have passed, unless it has finished by
    // then; the timer goes with the reply.
    static void limit(QNetworkReply& reply, int timeoutMs);
};

} // namespace ov
