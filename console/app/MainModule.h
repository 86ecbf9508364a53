#pragma once

#include "console/statuslist/StatusFieldSettings.h"

#include <QString>

#include <cstdint>

namespace ov::console {

// The console's start-up and the two routines of the workstation list's columns.
class MainModule {
public:
    // How start-up ended: the console either runs on in its event loop or has ended.
    struct Outcome {
        bool runs = false;
        int exitCode = 0;
    };

    // Binds to the server of the program folder, registers the callback object,
    // runs the start-up dialog and shows the main window.
    static Outcome Main();
    // Lets go of the windows and the server's objects while the application still exists.
    static void Finish();

    // Refills the console context's status field settings from the hub; false at the first failure.
    static bool LoadStatusFieldSettings();

    // One column of the status list at the setting's Position; width 0 for a
    // hidden column; nothing for a position or key that the list refuses.
    static void AddStatusColumn(StatusFieldSetting& setting, QString& key, std::int16_t number, double width,
                                std::int32_t alignment);

    // The program's title on its message boxes.
    static QString programTitle();
    static constexpr const char* SocketName = "OVServer2004.sock";
    static constexpr const char* ProgID = "OVServer2004.OVConnection";

private:
    // False, once the operator has been told why, when the settings file is there and cannot be read.
    static bool settingsReadable();
    // The code of the settings file that the server asks of its callers.
    static QString accessCode();
    static int serverStartTimeoutMs();
    // True when the server's socket accepts, after starting the server if need be;
    // a started server that ended at its start leaves what it said why.
    static bool reachServer(QString& startedServerOutput);
    static bool bindToServer();
    static void showServerUnavailable(const QString& detail);
    static void readServerSettings();
    static void runStartUpDialog();
};

} // namespace ov::console
