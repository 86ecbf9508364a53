#pragma once

#include <QObject>

class QSocketNotifier;

namespace ov::console {

// Lets end-to-end tests drive the console's windows. Only when the environment
// holds OVMANAGER_TEST_HOOKS=1 (the production start never sets it) does the
// console read commands from its standard input, one a line:
//   state          prints "state " and a JSON object: the visible windows (a page dialog's
//                  "pageReady": its page has loaded and reports) and the main window's parts
//   key Return     presses a key (Return, Escape) in the window that has the operator's attention
//   close          presses the close box of that window
//   menu NAME      chooses the main window's menu entry NAME
//   customize ID up|down|toggle   moves or ticks an item in the open toolbar customize dialog
//   shot <path>    saves that window (else the main window) as the screen shows it; answers "shot <path>"
//   page <script>  runs the script in the page of that window (a page dialog or the message box);
//                  answers "page " and the script's result as JSON (null when there is no page)
class ConsoleTestHooks : public QObject {
    Q_OBJECT
public:
    static constexpr const char* EnvironmentName = "OVMANAGER_TEST_HOOKS";
    static bool enabled();
    // Starts reading commands when enabled; the hooks live for the process.
    static void install();

private:
    ConsoleTestHooks();
    void readCommands();
    void run(const QByteArray& command);

    QSocketNotifier* input_;
    QByteArray pending_;
};

} // namespace ov::console
