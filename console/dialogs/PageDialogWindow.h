#pragma once

#include <QWidget>

namespace ov::console {

// The top-level window of a page dialog. Its close box does not close it by
// itself: the dialog decides (it unloads the window without a command).
class PageDialogWindow : public QWidget {
    Q_OBJECT
public:
    PageDialogWindow(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags) {}

signals:
    void closeBoxPressed();
    void resized();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace ov::console
