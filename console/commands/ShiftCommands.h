#pragma once

#include <QObject>
#include <QString>

class QAction;
class QLabel;

namespace ov::console {

class PageView;

// The shift as the main window handles it: the Shifts menu's new shift and
// close shift, and the shift's line in the status bar, read back from the hub.
class ShiftCommands : public QObject {
public:
    // The main pane is shown afresh after a new shift; the panel shows the shift.
    ShiftCommands(PageView& mainPane, QLabel& shiftPanel);

    void connectMenu(QAction* newShift, QAction* closeShift);
    // The right-hand pane shows the shift's pages afresh, whatever the dialog's outcome.
    void newShift();
    // Ends the console once the operator confirms.
    void closeShift();
    // Reads the shift from the hub, whatever a caller's flag says.
    void refresh();
    void showName(const QString& name);

private:
    PageView& mainPane_;
    QLabel& shiftPanel_;
};

} // namespace ov::console
