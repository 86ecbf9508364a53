#include "console/dialogs/frmLogin.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmLogin::loginStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = 2300;
    style.captionNumber = 1019;
    style.caption = QStringLiteral("Login");
    return style;
}

frmLogin::frmLogin(QWidget* owner) : PageDialog(loginStyle(), owner)
{
    const auto declined = [this] {
        consoleContext().logonOK = false;
        ShowForm(QStringLiteral("cmdCancel"));
    };
    knowCommand(QStringLiteral("cmdCancel"), declined);
    knowCommand(QStringLiteral("cmdClose"), declined);
    knowCommand(QStringLiteral("cmdSuccess"), [this] {
        consoleContext().logonOK = true;
        hideWindow();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmLogin::ShowForm(const QString& pID)
{
    if (pID == QLatin1String("LogonEmp")) {
        setSite(consoleContext().pageSite());
        openPage(PageAddress(site(), QStringLiteral("/ovm/ovLogonEmp.asp")), {}, Modality::Modal);
    } else if (pID == QLatin1String("cmdClose") || pID == QLatin1String("cmdCancel")) {
        hideWindow();
    }
}

} // namespace ov::console
