#pragma once

#include "console/dialogs/ConsolePageDialog.h"

#include <cstdint>

namespace ov::console {

class WorkstationList;

// The status column options page: it gets the width each status column has on
// screen now; the server stores the operator's choice and tells every console.
class frmWsStatusOptions : public ConsolePageDialog {
    Q_OBJECT
public:
    explicit frmWsStatusOptions(DialogHost& host, QWidget* owner = nullptr);

    // "cmdShowOptions" opens the page with the widths of this moment;
    // "cmdCancel" and "cmdClose" hide the window. billID is not used.
    void ShowForm(const QString& pID, std::int32_t billID = 0);
    void DoOptionsCommand() { runCommandHandler(); }

    // "?" and, for each status column the list has, in a fixed order, its
    // query text and width; a column the list lacks is left out whole.
    QString ColumnWidthsQuery() const;
    static QString columnWidthsQuery(const WorkstationList& list);

    static PageDialogStyle optionsStyle();
};

} // namespace ov::console
