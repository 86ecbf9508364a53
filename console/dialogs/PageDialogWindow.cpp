/*
 * Turns the window's close box and its size changes into signals; a close event is refused, so the
 * window stays until a listener acts.
 */
#include "console/dialogs/PageDialogWindow.h"

#include <QCloseEvent>

namespace ov::console {

void PageDialogWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit closeBoxPressed();
}

void PageDialogWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace ov::console
