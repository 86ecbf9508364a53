/*
 * Shows the employee logon page in a modal window, built on the shared logon dialog, which is told
 * to hide on success.
 */
#include "console/dialogs/frmLogin.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

frmLogin::frmLogin(QWidget* owner)
    : LogonPageDialog(logonStyle(2300, 1019, QStringLiteral("Login")), SuccessClose::Hide, owner)
{
}

void frmLogin::ShowForm(const QString& pID)
{
    if (pID == QLatin1String("LogonEmp")) {
        // Stored first because the address below is built from site(); otherwise it would use the
        // site of an earlier logon.
        setSite(consoleContext().pageSite());
        openPage(PageAddress(site(), QStringLiteral("/ovm/ovLogonEmp.asp")), {}, Modality::Modal);
    } else if (pID == QLatin1String("cmdClose") || pID == QLatin1String("cmdCancel")) {
        hideWindow();
    }
}

} // namespace ov::console
