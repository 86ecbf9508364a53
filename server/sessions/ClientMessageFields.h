#pragma once

#include "server/sessions/WireMessage.h"
#include "server/sessions/wsCommands.h"

#include <algorithm>
#include <optional>

// The fields the server reads of each message a client sends, by number (the
// code is field 1). The dispatcher's handlers read the fields by these names,
// and a connection's reads are split by the same table: a message is whole for
// the server once the "|" after the last field it reads of its code has come.
// A field that a handler reads belongs in its message's Last.
namespace ov::ClientMessageFields {

struct LogonRequest {
    static constexpr int User = 2, Password = 3, Minutes = 4, Amount = 6;
    static constexpr int Last = Amount;
};

struct Hello {
    static constexpr int Workstation = 2, Computer = 3, Address = 4, System = 5;
    static constexpr int Last = System;
};

// A program started (10) and the program now in front (20).
struct Program {
    static constexpr int Key = 2, Number = 3, Path = 4;
    static constexpr int SecondNumber = 5; // of a started program
    static constexpr int Window = 5; // of the program in front
    static constexpr int Last = 5;
};

struct PasswordChange {
    static constexpr int NewPassword = 2;
    static constexpr int Last = NewPassword;
};

// An order: service type, service id, description, unit, tax, quantity, rate.
struct Order {
    static constexpr int First = 2, Last = 8;
};

struct VisitedPage {
    static constexpr int Url = 2;
    static constexpr int Last = Url;
};

// The list of open windows: the count, then a handle, a description and a
// title for each window, as far as the field table reaches.
struct OpenWindows {
    static constexpr int Count = 2, First = 3, PerWindow = 3;
    static constexpr int MostRead = (WireMessage::FieldTableUpper - Count) / PerWindow;
    static constexpr int lastRead(int count) { return Count + PerWindow * std::clamp(count, 0, MostRead); }
};

// The last field read of a message of this code; none where the fields are
// free (a ping, the ignored requests, codes a client does not send) and for
// the list of windows, whose length its count gives.
constexpr std::optional<int> lastFieldRead(int code)
{
    switch (code) {
    case cmdLogoffUser: case cmdGetDefaultUser: case cmdGetAdProfile:
        return 1;
    case cmdChangePassword: return PasswordChange::Last;
    case cmdNavigateComplete: return VisitedPage::Last;
    case cmdSendwsName: return Hello::Last;
    case cmdNewApp: case cmdAppActivate: return Program::Last;
    case cmdLogonOnUser: return LogonRequest::Last;
    case cmdOrderRequest: return Order::Last;
    default: return std::nullopt;
    }
}

} // namespace ov::ClientMessageFields
