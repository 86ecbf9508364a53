#pragma once

namespace ov::console {

class frmLogin;
class frmMain;
class frmMessageBox;
class frmNewShift;
class frmSplash;

// The console's windows, one of each for the process, each made on first use.
// Touching the main window creates and loads it (hidden until start-up shows it).
class ConsoleWindows {
public:
    static frmMain& main();
    static frmMain* existingMain();
    // Unloads the main window, which ends the process; with no main window the process ends at once.
    static void unloadMain();

    static frmSplash& splash();
    static frmLogin& login();
    static frmNewShift& newShift();
    static frmMessageBox& messageBox();

    // Unloads every loaded window but the main one, the last made first.
    static void unloadOthers();
    // Drops every window (tests start each case afresh).
    static void destroyAll();
};

} // namespace ov::console
