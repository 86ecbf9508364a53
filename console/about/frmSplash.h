#pragma once

#include <QWidget>

namespace ov::console {

// The window on the screen while the console starts: the product's logo and a
// rule on white, without title bar or taskbar button, centred on the screen.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash();

    // Shows the window without waiting.
    void showSplash();
    // Unloading a window that is not loaded does nothing.
    void unload();
    bool isLoaded() const { return loaded_; }

    static constexpr int WidthTwips = 5235;
    static constexpr int HeightTwips = 3720;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool loaded_ = false;
};

} // namespace ov::console
