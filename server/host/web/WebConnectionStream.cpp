/*
 * Passes one answer's head, pieces and end to its WebConnection, with the request number on each
 * call to say which request they belong to. The connection is held by a QPointer, which turns null
 * once that object is destroyed.
 */
#include "server/host/web/WebConnectionStream.h"

#include "server/host/web/WebConnection.h"

namespace ov {

WebConnectionStream::WebConnectionStream(WebConnection* connection, quint64 request, bool headOnly, bool keepAlive)
    : connection_(connection), request_(request), headOnly_(headOnly), keepAlive_(keepAlive)
{
}

void WebConnectionStream::head(const WebResponse& response, qint64 bodyLength)
{
    if (connection_)
        connection_->beginStream(request_, response, bodyLength, headOnly_, keepAlive_);
}

void WebConnectionStream::piece(const QByteArray& bytes)
{
    if (connection_)
        connection_->streamPiece(request_, bytes);
}

void WebConnectionStream::finish(bool whole)
{
    if (connection_)
        connection_->finishStream(request_, whole);
}

bool WebConnectionStream::hasRoom() const
{
    return !connection_ || connection_->streamHasRoom(request_);
}

void WebConnectionStream::whenRoom(std::function<void()> resume)
{
    // With room, or with no connection, resume runs before this returns, so a caller must be ready
    // to be re-entered.
    if (connection_ && !connection_->streamHasRoom(request_))
        connection_->whenStreamHasRoom(std::move(resume));
    else if (resume)
        resume();
}

} // namespace ov
