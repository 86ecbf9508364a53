#include "console/printing/PrintSettingsWindows.h"

#include "console/printing/frmReceipt.h"
#include "console/printing/frmReceiptPrepaidCard.h"

#include <QPointer>

namespace ov::console {

namespace {

template <class Window>
QPointer<Window>& slot()
{
    static QPointer<Window> window;
    return window;
}

template <class Window>
bool loaded()
{
    const QPointer<Window>& window = slot<Window>();
    return window && !window->isUnloaded();
}

template <class Window>
Window& loadedWindow()
{
    if (!loaded<Window>()) {
        slot<Window>() = new Window;
        slot<Window>()->Load();
    }
    return *slot<Window>();
}

template <class Window>
void show()
{
    Window& window = loadedWindow<Window>();
    window.show();
    window.raise();
    window.activateWindow();
}

template <class Window>
void destroy()
{
    delete slot<Window>().data();
    slot<Window>() = nullptr;
}

} // namespace

frmReceipt& PrintSettingsWindows::receipt()
{
    return loadedWindow<frmReceipt>();
}

frmReceiptPrepaidCard& PrintSettingsWindows::prepaidCard()
{
    return loadedWindow<frmReceiptPrepaidCard>();
}

bool PrintSettingsWindows::receiptLoaded()
{
    return loaded<frmReceipt>();
}

bool PrintSettingsWindows::prepaidCardLoaded()
{
    return loaded<frmReceiptPrepaidCard>();
}

void PrintSettingsWindows::showReceipt()
{
    show<frmReceipt>();
}

void PrintSettingsWindows::showPrepaidCard()
{
    show<frmReceiptPrepaidCard>();
}

void PrintSettingsWindows::destroyAll()
{
    destroy<frmReceipt>();
    destroy<frmReceiptPrepaidCard>();
}

} // namespace ov::console
