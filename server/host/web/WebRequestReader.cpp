/*
 * Parses HTTP/1.x requests from bytes that arrive in pieces of any size. take adds bytes to
 * buffer_ and read continues at the current stage: the head, then either a body of known length or
 * chunk sizes and chunk data in turn, closed by a trailer. Each stage removes what it has used
 * from the front of the buffer, so whatever follows a finished request is the start of the next
 * one, which next() begins to parse. A failure records an HTTP status and ends the parsing.
 */
#include "server/host/web/WebRequestReader.h"

#include "server/host/web/HttpStatus.h"

#include <QList>

#include <algorithm>

namespace ov {

namespace {

// Any number of 18 decimal digits is below 2^63, so the conversion in readFraming cannot overflow.
constexpr int LongestLengthDigits = 18;
// Fifteen hexadecimal digits stay below 2^60, which leaves room in a qint64 for adding the body
// already held.
constexpr int LongestHexDigits = 15;

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and
    // count as controls.
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

// The characters of a method or a header name.
bool isTokenChar(char c)
{
    static const QByteArray Others = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || Others.contains(c);
}

bool isToken(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// The value of a hexadecimal digit; -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray withoutCr(const QByteArray& line)
{
    // Lines may end in a bare LF as well as in CR LF, so the CR is optional everywhere.
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// The comma-separated elements of every header of that name, trimmed.
QList<QByteArray> listOf(const WebRequest::HeaderList& headers, const QByteArray& name)
{
    QList<QByteArray> items;
    // Empty elements are kept: "5," gives "5" and "", and readFraming then refuses the empty one
    // as a length.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            for (const QByteArray& item : value.split(','))
                items << item.trimmed();
    return items;
}

bool hasHeader(const WebRequest::HeaderList& headers, const QByteArray& name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool listHas(const QList<QByteArray>& items, const QByteArray& token)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const QByteArray& item) { return item.compare(token, Qt::CaseInsensitive) == 0; });
}

// Bytes past ASCII in the target go on percent-encoded, as the rest of it is.
QByteArray encodedTarget(const QByteArray& target)
{
    QByteArray encoded;
    for (const char c : target) {
        if (static_cast<unsigned char>(c) < 0x80)
            encoded += c;
        else
            encoded += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper();
    }
    // An absolute target names this host: only its path and query count.
    const qsizetype scheme = encoded.indexOf("://");
    // A path whose query holds "://" starts with a slash and is therefore left whole.
    if (scheme > 0 && !encoded.startsWith('/')) {
        // The search starts behind the three characters of "://", so the first slash found begins
        // the path. Without one the target is the root.
        const qsizetype path = encoded.indexOf('/', scheme + 3);
        return path < 0 ? QByteArray("/") : encoded.mid(path);
    }
    return encoded;
}

} // namespace

WebRequestReader::WebRequestReader(const WebLimits& limits) : limits_(limits) {}

WebRequestReader::Progress WebRequestReader::take(const QByteArray& bytes)
{
    // A finished request waits to be fetched with next(); until then new bytes only queue up
    // behind it.
    if (progress_ == Progress::Failed || progress_ == Progress::Complete) {
        buffer_ += bytes;
        return progress_;
    }
    buffer_ += bytes;
    return progress_ = read();
}

WebRequestReader::Request WebRequestReader::next()
{
    Request taken = std::move(request_);
    request_ = Request();
    stage_ = Stage::Head;
    scanned_ = lineStart_ = 0;
    lines_ = 0;
    // endHead looks at progress_ to see whether a status has been set already, so an old Failed
    // must not remain when parsing restarts.
    progress_ = Progress::Waiting;
    // The next request may already be in the buffer, even complete. Without this read it would lie
    // there until more bytes came.
    progress_ = read();
    return taken;
}

WebRequestReader::Progress WebRequestReader::read()
{
    switch (stage_) {
    case Stage::Head: return readHead();
    case Stage::LengthBody: return readLengthBody();
    case Stage::ChunkSize: return readChunkSize();
    case Stage::ChunkData: return readChunkData();
    case Stage::Trailer: return readTrailer();
    }
    return progress_;
}

bool WebRequestReader::skipEmptyLines()
{
    // Empty lines before a request line are passed over.
    while (scanned_ == 0) {
        if (buffer_.startsWith('\n'))
            buffer_.remove(0, 1);
        else if (buffer_.startsWith("\r\n"))
            buffer_.remove(0, 2);
        else
            break;
    }
    // A lone CR may be the first half of an empty line, so it waits for the byte after it.
    return !buffer_.isEmpty() && buffer_ != "\r";
}

WebRequestReader::Progress WebRequestReader::readHead()
{
    if (!skipEmptyLines())
        return Progress::Waiting;
    // scanned_ and lineStart_ survive between calls, so a head that arrives in many pieces is
    // scanned on from where it stopped, not from its beginning.
    for (; scanned_ < buffer_.size(); ++scanned_) {
        // While no line has ended, the request line itself is what is too long, hence 414 rather
        // than 431.
        if (scanned_ >= limits_.maxHeaderBytes)
            return fail(lines_ == 0 ? HttpStatus::UriTooLong : HttpStatus::RequestHeaderFieldsTooLarge);
        const char c = buffer_[scanned_];
        if (c == '\n') {
            // The empty line ends the head. For "GET / HTTP/1.1", "Host: a" and the empty line,
            // all with CR LF, lineStart_ is 25 and 27 bytes are consumed.
            if (withoutCr(buffer_.mid(lineStart_, scanned_ - lineStart_)).isEmpty())
                return endHead(lineStart_, scanned_ + 1);
            // The one extra is the request line: with a limit of 100, the request line and 100
            // headers pass and one more line fails.
            if (++lines_ > limits_.maxHeaderLines + 1)
                return fail(HttpStatus::RequestHeaderFieldsTooLarge);
            lineStart_ = scanned_ + 1;
        } else if (c == '\r') {
            // Stopping without moving scanned_ on makes the next call look at this CR again,
            // together with its successor.
            if (scanned_ + 1 == buffer_.size())
                break; // what follows it is not here yet
            if (buffer_[scanned_ + 1] != '\n')
                return fail(HttpStatus::BadRequest);
        } else if (isControl(c)) {
            return fail(HttpStatus::BadRequest);
        }
    }
    // Head means that a request has begun but its head is not all here; Waiting, above, that
    // nothing of it has come.
    return Progress::Head;
}

WebRequestReader::Progress WebRequestReader::endHead(qsizetype headEnd, qsizetype consumed)
{
    // The lines are copied out before the buffer is cut, which leaves the first body byte at its
    // front.
    const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
    buffer_.remove(0, consumed);
    // readRequestLine sets 505 itself for a version it does not speak; any other refusal becomes
    // 400 here.
    if (!readRequestLine(withoutCr(lines.first())))
        return progress_ == Progress::Failed ? progress_ : fail(HttpStatus::BadRequest);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutCr(lines[i]);
        // headEnd lies just behind a line end, so the split yields an empty last element, which is
        // no header.
        if (!line.isEmpty() && !readHeaderLine(line))
            return fail(HttpStatus::BadRequest);
    }
    if (!readFraming())
        return progress_;
    // Runs the stage that readFraming chose, so a body that came along with the head is used at
    // once.
    return read();
}

bool WebRequestReader::readRequestLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    // A doubled blank produces a fourth, empty part and is refused.
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
        return false;
    const QByteArray& version = parts[2];
    if (version == "HTTP/1.1" || version == "HTTP/1.0") {
        minorVersion_ = version.back() - '0';
    } else {
        // "HTTP/2.0" has the right form and gets 505; "HTTP/2" does not and gets 400.
        const bool wellFormed = version.size() == 8 && version.startsWith("HTTP/") && version[6] == '.';
        if (wellFormed)
            fail(HttpStatus::HttpVersionNotSupported);
        return false;
    }
    request_.method = QString::fromLatin1(parts[0]);
    request_.target = encodedTarget(parts[1]);
    return true;
}

bool WebRequestReader::readHeaderLine(const QByteArray& line)
{
    // A line folded onto the one before, or a name with blanks, is refused.
    const qsizetype colon = line.indexOf(':');
    // A blank is no token character, so "Host :" fails here as well. Only the first colon divides,
    // which leaves a port in the value intact.
    if (colon <= 0 || !isToken(line.left(colon)))
        return false;
    request_.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    return true;
}

bool WebRequestReader::readFraming()
{
    const WebRequest::HeaderList& headers = request_.headers;
    const QList<QByteArray> connection = listOf(headers, "Connection");
    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
    // "keep-alive".
    request_.keepAlive = minorVersion_ >= 1 ? !listHas(connection, "close") : listHas(connection, "keep-alive");
    const bool chunked = hasHeader(headers, "Transfer-Encoding");
    const bool declared = hasHeader(headers, "Content-Length");
    if (chunked) {
        // Both at once, or a coding on an HTTP/1.0 request, leave the body's end in doubt.
        if (declared || minorVersion_ == 0) {
            fail(HttpStatus::BadRequest);
            return false;
        }
        const QList<QByteArray> codings = listOf(headers, "Transfer-Encoding");
        if (!std::all_of(codings.begin(), codings.end(),
                         [](const QByteArray& c) { return c.compare("chunked", Qt::CaseInsensitive) == 0; })) {
            fail(HttpStatus::NotImplemented);
            return false;
        }
        // Every coding is "chunked" at this point, so another count means it was named more than
        // once.
        if (codings.size() != 1) {
            fail(HttpStatus::BadRequest);
            return false;
        }
        stage_ = Stage::ChunkSize;
        return true;
    }
    const QList<QByteArray> lengths = listOf(headers, "Content-Length");
    // No declared length means no body: LengthBody with nothing remaining completes at once.
    if (lengths.isEmpty()) {
        remaining_ = 0;
        stage_ = Stage::LengthBody;
        return true;
    }
    for (const QByteArray& length : lengths) {
        const bool digits = !length.isEmpty() && std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Repeated lengths pass only if they are spelled alike: "5, 5" is accepted, "5, 6" and "5,
        // 05" are not.
        if (!digits || length != lengths.first()) {
            fail(HttpStatus::BadRequest);
            return false;
        }
    }
    // The digit count is tested first, so the conversion only sees numbers that fit.
    if (lengths.first().size() > LongestLengthDigits || lengths.first().toLongLong() > limits_.maxBodyBytes) {
        fail(HttpStatus::PayloadTooLarge);
        return false;
    }
    remaining_ = lengths.first().toLongLong();
    stage_ = Stage::LengthBody;
    return true;
}

WebRequestReader::Progress WebRequestReader::readLengthBody()
{
    // Takes no more than the body still needs; bytes beyond it belong to the next request.
    const qint64 part = std::min<qint64>(remaining_, buffer_.size());
    request_.body += buffer_.left(part);
    buffer_.remove(0, part);
    remaining_ -= part;
    return remaining_ == 0 ? complete() : Progress::Body;
}

WebRequestReader::Progress WebRequestReader::readChunkSize()
{
    // The size is checked as its digits come: a line that is no size fails at once.
    qsizetype at = 0;
    qint64 size = 0;
    // Nothing is removed until the whole line is here, so each call reads the digits again from
    // the front. "1A" gives 1 * 16 + 10 = 26.
    for (; at < buffer_.size() && hexValue(buffer_[at]) >= 0; ++at) {
        if (at >= LongestHexDigits)
            return fail(HttpStatus::PayloadTooLarge);
        size = size * 16 + hexValue(buffer_[at]);
    }
    if (at == buffer_.size())
        return at > MaxChunkLineBytes ? fail(HttpStatus::BadRequest) : Progress::Body;
    const char after = buffer_[at];
    if (at == 0 || (after != ';' && after != '\r' && after != '\n' && after != ' ' && after != '\t'))
        return fail(HttpStatus::BadRequest);
    const qsizetype end = buffer_.indexOf('\n', at);
    if (end < 0)
        return buffer_.size() > MaxChunkLineBytes ? fail(HttpStatus::BadRequest) : Progress::Body;
    // At least one digit stands before the line end, so end - 1 is a valid index.
    const qsizetype lineEnd = buffer_[end - 1] == '\r' ? end - 1 : end;
    if (end > MaxChunkLineBytes || std::any_of(buffer_.begin() + at, buffer_.begin() + lineEnd, isControl))
        return fail(HttpStatus::BadRequest);
    // Checked before any data of the chunk is taken. With 16777000 bytes held and a limit of
    // 16777216, a chunk of 256 would make 16777256 and is refused.
    if (request_.body.size() + size > limits_.maxBodyBytes)
        return fail(HttpStatus::PayloadTooLarge);
    buffer_.remove(0, end + 1);
    remaining_ = size;
    if (size == 0) {
        stage_ = Stage::Trailer;
        // The trailer gets a line count of its own, apart from the head's.
        lines_ = 0;
        return readTrailer();
    }
    stage_ = Stage::ChunkData;
    return readChunkData();
}

WebRequestReader::Progress WebRequestReader::readChunkData()
{
    const qint64 part = std::min<qint64>(remaining_, buffer_.size());
    request_.body += buffer_.left(part);
    buffer_.remove(0, part);
    remaining_ -= part;
    // With the data complete but its line end still missing, the stage stays ChunkData; the next
    // call then takes zero bytes and tests for the line end again.
    if (remaining_ > 0)
        return Progress::Body;
    // The data ends with its own line end.
    if (buffer_.startsWith('\n'))
        buffer_.remove(0, 1);
    else if (buffer_.startsWith("\r\n"))
        buffer_.remove(0, 2);
    else if (buffer_.isEmpty() || buffer_ == "\r")
        return Progress::Body;
    else
        return fail(HttpStatus::BadRequest);
    stage_ = Stage::ChunkSize;
    // Goes straight on, since the next size line may already be in the buffer.
    return readChunkSize();
}

WebRequestReader::Progress WebRequestReader::readTrailer()
{
    // Trailer fields are passed over, within the limits of a header block.
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0)
            return buffer_.size() > limits_.maxHeaderBytes ? fail(HttpStatus::RequestHeaderFieldsTooLarge) : Progress::Body;
        // The fields are dropped and never join request_.headers, so nothing sent after the body
        // changes the request.
        const QByteArray line = withoutCr(buffer_.left(end));
        buffer_.remove(0, end + 1);
        if (line.isEmpty())
            return complete();
        // No request line is counted here, so the limit applies without the extra one that
        // readHead allows.
        if (++lines_ > limits_.maxHeaderLines || std::any_of(line.begin(), line.end(), isControl))
            return fail(lines_ > limits_.maxHeaderLines ? HttpStatus::RequestHeaderFieldsTooLarge : HttpStatus::BadRequest);
    }
}

WebRequestReader::Progress WebRequestReader::fail(int status)
{
    failure_ = status;
    // After an error it is unknown where the next request would begin, so the rest is dropped.
    buffer_.clear();
    // Setting progress_ here lets the helpers that return bool report a failure with a plain
    // false.
    return progress_ = Progress::Failed;
}

WebRequestReader::Progress WebRequestReader::complete()
{
    return progress_ = Progress::Complete;
}

} // namespace ov

namespace ov {

qint64 WebRequestReader::bodyBytesAnnounced() const
{
    // In the other stages remaining_ says nothing about bytes to come. With a length of 1000 and
    // 300 received, the result is 300 + 700 = 1000; a chunked body counts only up to the end of
    // its current chunk.
    const bool underWay = stage_ == Stage::LengthBody || stage_ == Stage::ChunkData;
    return request_.body.size() + (underWay ? remaining_ : 0);
}

} // namespace ov
