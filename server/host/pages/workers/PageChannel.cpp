/*
 * Turns jobs and answers into framed bytes and back, and writes them to a descriptor. A job goes
 * through encodeJob and frame, and decodeJob rebuilds it; an answer goes out through writeAnswer
 * as a head frame and then piece frames. The reading side collects bytes in a buffer, cuts frames
 * off it with takeFrame, asks said what a frame is, and passes it to decodeAnswer or pieceOf.
 * Nothing is kept here between calls: the caller holds the buffer and counts the body bytes still
 * to come.
 */
#include "server/host/pages/workers/PageChannel.h"

#include <QBuffer>
#include <QDataStream>
#include <QHostAddress>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ov {

namespace {

constexpr int HeadBytes = 4;

} // namespace

QByteArray PageChannel::frame(const QByteArray& payload)
{
    // Left uninitialized because the next line fills all four bytes. A 5-byte payload becomes 9
    // bytes: 00 00 00 05, then the payload.
    QByteArray framed(HeadBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), framed.data());
    framed.append(payload);
    return framed;
}

std::optional<QByteArray> PageChannel::takeFrame(QByteArray& buffer, qint64 largest, bool& tooLarge)
{
    tooLarge = false;
    if (buffer.size() < HeadBytes)
        return std::nullopt;
    const qint64 length = qFromBigEndian<quint32>(buffer.constData());
    // Checked before waiting for the payload, so that a frame announced too long is refused on its
    // head alone. The buffer is left as it was, as it is for an incomplete frame; only tooLarge
    // tells the two apart.
    if (length > largest) {
        tooLarge = true;
        return std::nullopt;
    }
    if (buffer.size() < HeadBytes + length)
        return std::nullopt;
    QByteArray payload = buffer.mid(HeadBytes, length);
    buffer.remove(0, HeadBytes + length);
    return payload;
}

QByteArray PageChannel::encodeJob(const PageJob& job)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    const WebRequest& request = *job.request;
    // The stream carries no field names: order and widths here must match the reads in decodeJob,
    // and a change to one needs the same change in the other. The clientGone flag is not sent.
    out << job.filePath << request.method() << request.target() << request.headers() << request.body()
        << request.remoteAddress().toString() << job.accessCode << qint64(job.timeLimit.count())
        << quint64(job.memoryLimit) << qint64(job.callSpin.count());
    return payload;
}

PageJob PageChannel::decodeJob(const QByteArray& payload)
{
    QDataStream in(payload);
    PageJob job;
    WebRequest::Parts parts;
    QString address;
    qint64 timeLimit = 0;
    quint64 memoryLimit = 0;
    qint64 callSpin = 0;
    in >> job.filePath >> parts.method >> parts.target >> parts.headers >> parts.body >> address >> job.accessCode
        >> timeLimit >> memoryLimit >> callSpin;
    parts.remoteAddress = QHostAddress(address);
    job.request = std::make_shared<WebRequest>(std::move(parts));
    job.timeLimit = std::chrono::milliseconds(timeLimit);
    job.memoryLimit = std::size_t(memoryLimit);
    job.callSpin = std::chrono::microseconds(callSpin);
    return job;
}

QByteArray PageChannel::notice(Said what)
{
    return frame(QByteArray(1, char(what)));
}

PageChannel::Said PageChannel::said(const QByteArray& payload)
{
    if (payload.isEmpty())
        return Said::Nothing;
    // A byte that is none of the known values also ends as Nothing, so callers have one case for a
    // frame they cannot read.
    switch (Said(payload.front())) {
    case Said::Ready:
    case Said::Answer:
    case Said::Piece: return Said(payload.front());
    case Said::Nothing: break;
    }
    return Said::Nothing;
}

QByteArray PageChannel::encodeAnswer(const WebResponse& answer)
{
    QByteArray payload(1, char(Said::Answer));
    QBuffer buffer(&payload);
    // Append starts the writing after the tag byte; without it the tag would be lost.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream out(&buffer);
    out << qint32(answer.status()) << answer.headers() << qint64(answer.body().size());
    return payload;
}

WebResponsePtr PageChannel::decodeAnswer(const QByteArray& payload, qint64& bodyLength)
{
    if (said(payload) != Said::Answer)
        return nullptr;
    // A view past the tag byte, not a copy: payload must outlive the stream, as it does here. The
    // size cannot go negative, since said found a tag.
    QDataStream in(QByteArray::fromRawData(payload.constData() + 1, payload.size() - 1));
    qint32 status = 0;
    WebResponse::HeaderList headers;
    qint64 length = -1;
    in >> status >> headers >> length;
    if (in.status() != QDataStream::Ok || length < 0)
        return nullptr;
    auto answer = std::make_shared<WebResponse>();
    answer->setStatus(status);
    for (const auto& [name, value] : headers)
        answer->setHeader(name, value);
    bodyLength = length;
    return answer;
}

QByteArray PageChannel::pieceFrame(const QByteArray& body, qsizetype from)
{
    // With a body of 150000 bytes and from at 131072, the last piece is 18928 bytes long; its
    // frame announces 18929, as the tag byte counts too.
    const qsizetype length = std::min(PieceBytes, body.size() - from);
    QByteArray framed(HeadBytes + 1 + length, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(1 + length), framed.data());
    framed[HeadBytes] = char(Said::Piece);
    std::memcpy(framed.data() + HeadBytes + 1, body.constData() + from, std::size_t(length));
    return framed;
}

bool PageChannel::writeAnswer(int descriptor, const WebResponse& answer)
{
    // The head goes with the body's first piece: a small answer is one write.
    QByteArray first = frame(encodeAnswer(answer));
    const QByteArray& body = answer.body();
    // An empty body sends no piece: the length of 0 in the head already tells the reader that the
    // answer is whole.
    if (!body.isEmpty())
        first.append(pieceFrame(body, 0));
    if (!writeAll(descriptor, first))
        return false;
    for (qsizetype from = PieceBytes; from < body.size(); from += PieceBytes)
        if (!writeAll(descriptor, pieceFrame(body, from)))
            return false;
    return true;
}

bool PageChannel::writeAll(int descriptor, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(descriptor, bytes.constData() + done, std::size_t(bytes.size() - done));
        // A signal that interrupts the call before it wrote anything is no failure. A write may
        // also take only part of the bytes, and the loop goes on from there.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace ov
