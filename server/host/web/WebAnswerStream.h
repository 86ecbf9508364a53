#pragma once

#include <QByteArray>

#include <functional>

namespace ov {

class WebResponse;

// Where an answer passed on in pieces goes: the host connects it to the
// client's connection. The head goes first with the body's length, then the
// body's pieces as they come; the answer ends whole once all of them went,
// or cut (the connection closed, so that the client never takes a short
// answer for a whole one).
class WebAnswerStream {
public:
    virtual ~WebAnswerStream() = default;

    virtual void head(const WebResponse& response, qint64 bodyLength) = 0;
    virtual void piece(const QByteArray& bytes) = 0;
    virtual void finish(bool whole) = 0;
    // Whether more may be passed on now; when not, `resume` is called once
    // there is room again (or the client has gone, which takes anything).
    virtual bool hasRoom() const = 0;
    virtual void whenRoom(std::function<void()> resume) = 0;
};

} // namespace ov
