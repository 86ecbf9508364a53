#pragma once

// The local object protocol: how the console, a billing broker, a print-job
// reporter or a test call the server's objects by member name over a Unix
// domain socket, and how the server calls objects that they hand it.
//
// TRANSPORT
//   A Unix domain stream socket; the server creates the socket file with mode
//   0660 (owner and group only). Each side writes frames:
//
//     +----------------------------+---------------------------------+
//     | length: 4 bytes, unsigned, | one CBOR data item (RFC 8949)   |
//     | big-endian                 | of exactly `length` bytes       |
//     +----------------------------+---------------------------------+
//
//   `length` counts only the CBOR bytes and is at most 16 MiB (MaxFrameSize).
//   A larger length makes the server close the connection at once. Once the
//   access code is presented (MESSAGES), a frame whose bytes are not one valid
//   CBOR item, or not a message as below, is answered with an "error" message
//   with id 0 and the connection stays open.
//
// LIMITS
//   Whatever a frame declares, what it may hold once read is bounded, so that
//   reading one costs memory of a small multiple of the largest frame:
//     - at most MaxItemsPerFrame CBOR data items in all (every array, map, map
//       key, number, text, ... counts one; a Variant is two or three items);
//     - at most MaxItemsPerArray items in any one array or map (a map's keys
//       and values both count);
//     - at most MaxTextBytesPerFrame bytes of text strings together, as
//       encoded (a text in chunks counts its chunk headers too);
//     - arrays and maps nested at most MaxNestingDepth deep.
//   Either side refuses to send a frame past them ("a value too large to send").
//   The server answers a received frame past them with an "error" message
//   (id 0, code 440) and closes the connection.
//
// MESSAGES
//   Every frame holds a CBOR map with text keys. "op" names the message:
//
//   client -> server
//     {"op":"access",  "id":n, "accessCode":text}
//         the first message of every connection: the access code that the
//         server keeps as AccessCode in section [OVConnection] of ov2004.conf.
//         The right code is answered with a result whose value is [11, true].
//         A wrong code, or any other frame sent before the right one, is
//         answered with an "error" of code 70 and the server closes the
//         connection: without the code nothing can be created or reached.
//     {"op":"create",  "id":n, "progId":text}
//         create an object of a registered class; the result's value is an Object.
//     {"op":"call",    "id":n, "handle":h, "member":text, "kind":k, "args":[v...]}
//         call a member of the server object h. The member name is matched
//         without regard to case; "" is the default member. k is one of
//         1 method, 2 property get, 3 method or property get, 4 property let,
//         8 property set. A let or set carries the new value as its last argument.
//     A create or a call may also carry "sent":t, when the client sent it on
//     the machine's monotonic clock (CLOCK_MONOTONIC) in milliseconds, a
//     positive integer: the server takes it for the time the request came,
//     never later than its own now (a server held or stopped meanwhile serves
//     it at that time). Without it the request came when it is read.
//     {"op":"members", "id":n, "handle":h}
//         the member names of object h; the result's value is a one-dimensional
//         array of String.
//     {"op":"release", "handle":h, "count":c}
//         the client dropped c references to server object h (see OBJECTS); no reply.
//
//   server -> client
//     {"op":"result", "id":n, "value":v, "args":[v...]}
//         the answer to request n: its value and every argument as the callee
//         left it, so that arguments passed by reference are written back.
//     {"op":"error",  "id":n, "code":int, "source":text, "description":text}
//         request n failed (codes below). id 0 answers a frame that could not be read.
//     {"op":"notify", "handle":h, "member":text, "kind":k, "args":[v...]}
//         a one-way call of a member of the client's object h (an object that
//         the client passed to the server, such as a console's callback object).
//         Never answered; the client runs notifications in the order received.
//     {"op":"release", "handle":h, "count":c}
//         the server dropped c references to the client's object h.
//
//   Requests are answered in order. A client normally has one request in
//   flight; "notify" and "release" frames may arrive before the answer. The
//   server never waits for a client: a client that stops reading until more
//   than the server's outgoing limit is pending is disconnected.
//
// VALUES
//   Every Variant is a CBOR array whose first item is its kind, numbered as
//   automation VARTYPEs, followed by its payload:
//     [0]              Empty
//     [1]              Null
//     [10]             Missing (an optional argument that was not given)
//     [11, bool]       Boolean
//     [2, int]         Integer, -32768..32767
//     [3, int]         Long, 32-bit
//     [4, float]       Single (any CBOR float; it must be exact as a single)
//     [5, float]       Double
//     [6, int]         Currency: the exact count of ten-thousandths as a 64-bit
//                      integer (922337203685477.5807 is 9223372036854775807)
//     [7, float]       Date: the automation date, days since 1899-12-30, the
//                      fraction being the time of day
//     [8, text]        String, UTF-8
//     [9, ref|null]    Object; null is "Nothing" (see OBJECTS)
//     [8192, bounds, items]
//                      Array: bounds is [[lower, upper], ...] with one pair per
//                      dimension (0, 1 or 2 dimensions; upper < lower is an empty
//                      dimension); items holds every element as a value, the first
//                      index varying fastest. A 2-D array (0 to 12, 0 to 3) has
//                      52 items: (0,0), (1,0), ... (12,0), (0,1), ...
//
// OBJECTS
//   An object crosses as a reference {"owner":"server"|"client", "handle":h,
//   "type":text}: the side that holds the real object and its handle there;
//   "type" is the object's class name, for information. A side that sends one
//   of its own objects gives it a handle (the same one while it stays
//   referenced) and counts one reference per send. The receiver makes a proxy
//   for the handle, counts the references it received, and when it drops the
//   proxy sends "release" with that count; the owner forgets the handle when
//   its count reaches zero. A reference sent back to its owner is the owner's
//   own object again and counts nothing. A disconnect releases every handle of
//   the connection on both sides.
//
//   Calls on a server object are requests; calls on a client object from the
//   server are notifications and return nothing to the server.
//
// ERROR CODES (automation error numbers)
//   70   no access code, or a wrong one ("Permission denied")
//   424  unknown handle ("Object required")
//   429  unknown ProgID (the object cannot be created)
//   438  unknown member ("Object doesn't support this property or method")
//   440  malformed frame, message or value, or a value too large to send
//   462  the other side is gone or did not answer in time (client side only)
//   others: whatever the called member reported.

#include <QLatin1StringView>

#include <cstdint>

namespace ov::rpc {

inline constexpr std::int64_t MaxFrameSize = 16 * 1024 * 1024;
inline constexpr int FrameHeaderSize = 4;

// What one frame may hold once read (LIMITS above).
inline constexpr std::int64_t MaxItemsPerFrame = 256 * 1024;
inline constexpr std::int64_t MaxItemsPerArray = 128 * 1024;
inline constexpr std::int64_t MaxTextBytesPerFrame = 8 * 1024 * 1024;
inline constexpr int MaxNestingDepth = 80;

namespace Op {
inline constexpr QLatin1StringView Access{"access"};
inline constexpr QLatin1StringView Create{"create"};
inline constexpr QLatin1StringView Call{"call"};
inline constexpr QLatin1StringView Members{"members"};
inline constexpr QLatin1StringView Release{"release"};
inline constexpr QLatin1StringView Result{"result"};
inline constexpr QLatin1StringView Error{"error"};
inline constexpr QLatin1StringView Notify{"notify"};
} // namespace Op

namespace Key {
inline constexpr QLatin1StringView Op{"op"};
inline constexpr QLatin1StringView Id{"id"};
inline constexpr QLatin1StringView AccessCode{"accessCode"};
inline constexpr QLatin1StringView ProgId{"progId"};
inline constexpr QLatin1StringView Handle{"handle"};
inline constexpr QLatin1StringView Member{"member"};
inline constexpr QLatin1StringView Kind{"kind"};
inline constexpr QLatin1StringView Args{"args"};
inline constexpr QLatin1StringView Value{"value"};
inline constexpr QLatin1StringView Count{"count"};
inline constexpr QLatin1StringView Code{"code"};
inline constexpr QLatin1StringView Source{"source"};
inline constexpr QLatin1StringView Description{"description"};
inline constexpr QLatin1StringView Sent{"sent"};
inline constexpr QLatin1StringView Owner{"owner"};
inline constexpr QLatin1StringView Type{"type"};
} // namespace Key

namespace OwnerName {
inline constexpr QLatin1StringView Server{"server"};
inline constexpr QLatin1StringView Client{"client"};
} // namespace OwnerName

namespace Kind {
inline constexpr int Empty = 0;
inline constexpr int Null = 1;
inline constexpr int Integer = 2;
inline constexpr int Long = 3;
inline constexpr int Single = 4;
inline constexpr int Double = 5;
inline constexpr int Currency = 6;
inline constexpr int Date = 7;
inline constexpr int String = 8;
inline constexpr int Object = 9;
inline constexpr int Missing = 10;
inline constexpr int Boolean = 11;
inline constexpr int Array = 8192;
} // namespace Kind

namespace Errors {
inline constexpr int AccessDenied = 70;
inline constexpr int UnknownHandle = 424;
inline constexpr int UnknownProgId = 429;
inline constexpr int Malformed = 440;
inline constexpr int PeerUnavailable = 462;
} // namespace Errors

} // namespace ov::rpc
