#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

namespace ov {

// The settings file holds the access code: whatever rights its owner and
// group have stay, but others get none. A write that finds rights for others
// takes them off (SettingsFileWriter), and so does the server's start; each
// time a line for the event log tells of it. The lines go to the reporter the
// server sets once its event log is open; until then they wait for it.
class SettingsFileMode {
public:
    static constexpr mode_t OthersRights = 0007;

    // The mode a file of `mode` keeps: every bit but others' rights.
    static mode_t kept(mode_t mode) { return mode & 07777 & ~OthersRights; }

    // Takes others' rights off the settings file at `path` (the file a link
    // there leads to) and reports it; a missing file is left missing.
    static void tighten(const QString& path);

    // Tells that the file's rights went from `from` to `to`, or could not.
    static void reportRestricted(const QString& path, mode_t from, mode_t to);
    static void reportNotRestricted(const QString& path, mode_t from);

    // Lines waiting are handed over at once; an empty reporter keeps the next ones waiting.
    static void reportTo(std::function<void(const QString&)> reporter);
};

} // namespace ov
