#pragma once

namespace ov {

// The machine's time zone, read once when the process starts. The C library
// looks at the zone file again before each conversion to local time when TZ
// is unset (a system call for every local hour, date or Date getter of a
// page); naming the same file in TZ makes it read the file once and keep it.
// A change of the machine's zone is thus taken at the server's next start. A
// TZ the server was started with is left as it stands, and so are the zone's
// transitions: summer time comes and goes as the file says.
class LocalZone {
public:
    static constexpr const char* MachineZone = ":/etc/localtime";

    // Before any thread starts: sets TZ to MachineZone when it is unset.
    // The page workers the server starts inherit it.
    static void readOnce();
};

} // namespace ov
