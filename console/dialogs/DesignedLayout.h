#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <set>
#include <utility>
#include <vector>

class QWidget;

namespace ov::console {

// One control of a window laid out by design: its place in pixels at the
// screen's resolution. A control without a designed size (an empty one) takes
// the size its content asks for.
struct DesignedControl {
    QWidget* widget = nullptr;
    QRect designed;
};

// A designed layout grown so that every control shows whole whatever the
// font: the places and designed sizes stretch by the least factors, across and
// down, that give each control the size it needs and keep any two apart and
// inside the window. A layout that already fits stays as designed.
class DesignedLayout {
public:
    DesignedLayout(std::vector<DesignedControl> controls, QSize client);

    // Places the controls; gives the window's client size.
    QSize apply() const;

    // The size a control needs: its size hint, but only the least size of a box
    // that is typed in (it scrolls); nothing in a direction it does not ask for.
    static QSize neededSize(const QWidget& widget);

private:
    struct Item {
        QWidget* widget;
        QRect designed;
        QSize needed;
        bool sizedByContent;
        QPoint nudge; // pixels a caption moves off a control the design lets it meet
    };

    QRect placed(const Item& item) const;
    QSize clientSize() const;
    void growForSizes();
    // One step: the first pair that meets, or the first control that leaves the
    // window, widens the factor that parts them at the least growth. False when
    // nothing meets.
    bool growForOneClash();
    // Whether two controls meet; with b the number of controls, whether control
    // a leaves the window.
    bool clashes(std::size_t a, std::size_t b) const;
    int stepsToPart(std::size_t a, std::size_t b, double& factor);
    bool nudgeApart(std::size_t a, std::size_t b);

    std::vector<Item> items_;
    std::set<std::pair<std::size_t, std::size_t>> unsolvable_;
    QSize client_;
    double across_ = 1.0;
    double down_ = 1.0;
};

} // namespace ov::console
