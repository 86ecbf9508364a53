#pragma once

#include <QByteArray>

namespace ov {

// The HTTP statuses the web host answers with, and the reason phrase each
// carries in the status line. The phrases are the words of the status's name
// ("Not Found"); a number outside the table reads "Status".
class HttpStatus {
public:
    static constexpr int Ok = 200;
    static constexpr int NoContent = 204;
    static constexpr int Found = 302;
    static constexpr int NotModified = 304;
    static constexpr int BadRequest = 400;
    static constexpr int Unauthorized = 401;
    static constexpr int Forbidden = 403;
    static constexpr int NotFound = 404;
    static constexpr int MethodNotAllowed = 405;
    static constexpr int RequestTimeout = 408;
    static constexpr int PayloadTooLarge = 413;
    static constexpr int UriTooLong = 414;
    static constexpr int RequestHeaderFieldsTooLarge = 431;
    static constexpr int InternalServerError = 500;
    static constexpr int NotImplemented = 501;
    static constexpr int ServiceUnavailable = 503;
    static constexpr int HttpVersionNotSupported = 505;

    static QByteArray reasonPhrase(int status);
};

} // namespace ov
