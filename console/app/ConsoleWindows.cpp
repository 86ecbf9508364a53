/*
 * Makes the console's windows on demand, links those that open one another, and takes them down
 * again. Every window but the main one goes through made(), which fills its slot in the shared
 * ConsoleWindowSet and records how to unload it. unloadOthers() plays these records backwards and
 * leaves the windows in their slots, while destroyAll() empties the slots. Asking for a window can
 * make others too, so the order of steps inside the accessors matters.
 */
#include "console/app/ConsoleWindows.h"

#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleEnd.h"
#include "console/app/ConsoleWindowSet.h"

#include <functional>
#include <memory>
#include <vector>

namespace ov::console {
namespace {

ConsoleWindowSet& windows()
{
    return consoleContext().windows();
}

// The slot is filled only after make() returns, so make() must not ask for the same window, or it
// would be made twice. A window that make() itself creates is recorded earlier: the first login()
// makes the message box, the list becomes box, login, and unloading closes the login dialog before
// the box it reports to.
template <class Window, class Make>
Window& made(std::unique_ptr<Window>& slot, Make make, std::function<void(Window&)> unload)
{
    if (!slot) {
        slot = make();
        Window* window = slot.get();
        windows().unloaders.push_back([window, unload] { unload(*window); });
    }
    return *slot;
}

void closePageDialog(PageDialog& dialog)
{
    // A dialog that was made but is not loaded has nothing to close.
    if (dialog.isLoaded())
        dialog.window()->close();
}

// A dialog owned by the main window when there is one, reporting page errors in the message box.
template <class Dialog, class... Extra>
Dialog& ownedDialog(std::unique_ptr<Dialog>& slot, Extra&... extra)
{
    // The main window is looked up when the dialog is made, not at each use; a dialog made earlier
    // is given a null owner. Capturing by reference is enough for the maker, which runs before
    // made() returns, while the unloader is kept and so captures nothing.
    return made<Dialog>(
        slot,
        [&] {
            auto dialog = std::make_unique<Dialog>(extra..., ConsoleWindows::existingMain());
            dialog->setMessageBox(&ConsoleWindows::messageBox());
            return dialog;
        },
        [](Dialog& dialog) { closePageDialog(dialog); });
}

} // namespace

frmMain& ConsoleWindows::main()
{
    ConsoleWindowSet& w = windows();
    if (!w.main) {
        // The slot is filled before Load() runs, so code that Load() reaches finds this window
        // instead of making a second one. No unloader is recorded, which is why unloadOthers()
        // passes the main window by.
        w.main = std::make_unique<frmMain>();
        w.main->Load();
    }
    return *w.main;
}

frmMain* ConsoleWindows::existingMain()
{
    return windows().main.get();
}

frmMain* ConsoleWindows::visibleMain()
{
    frmMain* main = existingMain();
    return main && main->isVisible() ? main : nullptr;
}

void ConsoleWindows::unloadMain()
{
    if (frmMain* main = existingMain())
        main->Unload();
    else
        ConsoleEnd::endProcess(0);
}

frmSplash& ConsoleWindows::splash()
{
    return made<frmSplash>(windows().splash, [] { return std::make_unique<frmSplash>(); },
                           [](frmSplash& splash) { splash.unload(); });
}

frmMessageBox& ConsoleWindows::messageBox()
{
    return made<frmMessageBox>(
        windows().messageBox,
        [] {
            auto box = std::make_unique<frmMessageBox>();
            // The site is asked for once, when the box is made, so the server's address must be in
            // the context by then. Main() reads it before it runs the start-up dialog.
            box->setSite(consoleContext().pageSite());
            // Made with the start-up dialog, before the main window; owned by it once it shows.
            box->setOwnerSource([] { return visibleMain(); });
            return box;
        },
        [](frmMessageBox& box) { closePageDialog(box); });
}

frmLogin& ConsoleWindows::login()
{
    return made<frmLogin>(
        windows().login,
        [] {
            // No owner is passed, as start-up shows this dialog before the main window exists.
            auto dialog = std::make_unique<frmLogin>();
            dialog->setMessageBox(&messageBox());
            return dialog;
        },
        [](frmLogin& dialog) { closePageDialog(dialog); });
}

frmNewShift& ConsoleWindows::newShift()
{
    return made<frmNewShift>(
        windows().newShift,
        [] {
            auto dialog = std::make_unique<frmNewShift>();
            dialog->setMessageBox(&messageBox());
            return dialog;
        },
        [](frmNewShift& dialog) { closePageDialog(dialog); });
}

MainWindowDialogHost& ConsoleWindows::dialogHost()
{
    return windows().dialogHost;
}

// The dialogs that open one another are linked once, when each is made.
frmPayment& ConsoleWindows::payment()
{
    // This must be read before ownedDialog() fills the slot. Linking after that ends the circle:
    // the first payment() calls customer(), which calls payment() again, finds it made and gets it
    // back unlinked; customer() then makes redeemPoints(), which finds the customer dialog made.
    // One call thus makes all three.
    const bool fresh = !windows().payment;
    frmPayment& dialog = ownedDialog(windows().payment, dialogHost());
    if (fresh) {
        dialog.setCustomerDialog(&customer());
    }
    return dialog;
}

frmCredit& ConsoleWindows::credit()
{
    return ownedDialog(windows().credit);
}

// Modal, without owner.
frmOptions& ConsoleWindows::options()
{
    return made<frmOptions>(
        windows().options, [] { return std::make_unique<frmOptions>(); },
        [](frmOptions& dialog) { closePageDialog(dialog); });
}

frmLogonCustomer& ConsoleWindows::logonCustomer()
{
    return ownedDialog(windows().logonCustomer, dialogHost());
}

frmPrepaidCards& ConsoleWindows::prepaidCards()
{
    return ownedDialog(windows().prepaidCards, dialogHost());
}

frmCustomer& ConsoleWindows::customer()
{
    // Same order as in payment(): both dialogs linked below lead back here and must find the slot
    // filled.
    const bool fresh = !windows().customer;
    frmCustomer& dialog = ownedDialog(windows().customer, dialogHost());
    if (fresh) {
        dialog.setPaymentDialog(&payment());
        dialog.setRedeemDialog(&redeemPoints());
    }
    return dialog;
}

frmCustomerID& ConsoleWindows::customerID()
{
    // The link goes one way. The first call also brings in the redemption dialog and, through it,
    // the customer and payment dialogs, but none of them asks for this one.
    const bool fresh = !windows().customerID;
    frmCustomerID& dialog = ownedDialog(windows().customerID, dialogHost());
    if (fresh) {
        dialog.setRedeemDialog(&redeemPoints());
    }
    return dialog;
}

frmRedeemPoints& ConsoleWindows::redeemPoints()
{
    const bool fresh = !windows().redeemPoints;
    frmRedeemPoints& dialog = ownedDialog(windows().redeemPoints, dialogHost());
    if (fresh) {
        dialog.setCustomerDialog(&customer());
    }
    return dialog;
}

// The desk dialogs of services, bills, orders, messages, status columns and open applications.
namespace {

// join runs inside the maker, while the slot is still empty, so it must not ask for the dialog
// being made. The joins below hand over functions instead of dialogs, which puts off the lookup
// until the dialog needs it. An empty join is skipped.
template <class Dialog>
Dialog& deskDialog(std::unique_ptr<Dialog>& slot, std::function<void(Dialog&)> join = {})
{
    return made<Dialog>(
        slot,
        [join] {
            auto dialog = std::make_unique<Dialog>(ConsoleWindows::dialogHost(), ConsoleWindows::existingMain());
            dialog->setMessageBox(&ConsoleWindows::messageBox());
            if (join)
                join(*dialog);
            return dialog;
        },
        [](Dialog& dialog) { closePageDialog(dialog); });
}

} // namespace

frmServices& ConsoleWindows::services()
{
    return deskDialog<frmServices>(windows().services, [](frmServices& dialog) {
        // Reads the slot directly, so the services dialog gets null when no bill dialog was made
        // yet and does not cause one to be made.
        dialog.setEditBillDialog([] { return windows().editBill.get(); });
    });
}

frmSendHtmlMessage& ConsoleWindows::sendHtmlMessage()
{
    return deskDialog<frmSendHtmlMessage>(windows().sendHtmlMessage);
}

frmEditBill& ConsoleWindows::editBill()
{
    return deskDialog<frmEditBill>(windows().editBill, [](frmEditBill& dialog) {
        // Unlike the link in services(), this one makes the services dialog when it is first asked
        // for.
        dialog.setServiceDialog([]() -> frmServices& { return services(); });
    });
}

frmOrderedServices& ConsoleWindows::orderedServices()
{
    return deskDialog<frmOrderedServices>(windows().orderedServices);
}

frmWsStatusOptions& ConsoleWindows::wsStatusOptions()
{
    return deskDialog<frmWsStatusOptions>(windows().wsStatusOptions);
}

frmOpenApps& ConsoleWindows::openApps()
{
    return deskDialog<frmOpenApps>(windows().openApps);
}

void ConsoleWindows::unloadOthers()
{
    // Works on a copy, because closing a window may make another, and made() would then add to the
    // list during the walk. A window made that way is not unloaded in this pass.
    const std::vector<std::function<void()>> unloaders = windows().unloaders;
    for (auto it = unloaders.rbegin(); it != unloaders.rend(); ++it)
        (*it)();
}

void ConsoleWindows::destroyAll()
{
    ConsoleWindowSet& w = windows();
    // The unloaders hold plain pointers to the windows, so they are dropped before the windows
    // are.
    w.unloaders.clear();
    // The host outlives the windows within the set, so it lets go of the list first.
    dialogHost().setWorkstationList(nullptr);
    // The dialogs the main window owns go before it.
    w.payment.reset();
    w.credit.reset();
    w.options.reset();
    w.logonCustomer.reset();
    w.prepaidCards.reset();
    w.customer.reset();
    w.customerID.reset();
    w.redeemPoints.reset();
    // The desk dialogs of services, bills, orders, messages, status columns and open applications.
    w.services.reset();
    w.sendHtmlMessage.reset();
    w.editBill.reset();
    w.orderedServices.reset();
    w.wsStatusOptions.reset();
    w.openApps.reset();
    // The message box may be owned by the main window too.
    w.messageBox.reset();
    // The windows after this one were made without the main window as owner, so they need not go
    // before it.
    w.main.reset();
    w.login.reset();
    w.newShift.reset();
    w.splash.reset();
}

} // namespace ov::console
