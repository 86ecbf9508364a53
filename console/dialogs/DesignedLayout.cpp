#include "console/dialogs/DesignedLayout.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ov::console {
namespace {

constexpr double Step = 1.01;      // each try widens a factor by one percent
constexpr int MostSteps = 300;     // about twenty times the design: a clash beyond is left as it is
constexpr int MostClashes = 2000;  // bounds the whole growth

int scaled(int pixels, double factor)
{
    return static_cast<int>(std::lround(pixels * factor));
}

QSize validPart(QSize size)
{
    return {std::max(0, size.width()), std::max(0, size.height())};
}

} // namespace

DesignedLayout::DesignedLayout(std::vector<DesignedControl> controls, QSize client) : client_(client)
{
    for (const DesignedControl& control : controls) {
        if (!control.widget || control.widget->isHidden())
            continue;
        const bool byContent = control.designed.size().isEmpty();
        items_.push_back({control.widget, control.designed, neededSize(*control.widget), byContent, {}});
    }
    growForSizes();
    int clashes = 0;
    while (clashes++ < MostClashes && growForOneClash()) {
    }
}

QSize DesignedLayout::neededSize(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && label->hasScaledContents())
        return {0, 0};
    if (qobject_cast<const QAbstractScrollArea*>(&widget))
        return validPart(widget.minimumSizeHint());
    const auto* combo = qobject_cast<const QComboBox*>(&widget);
    if (qobject_cast<const QLineEdit*>(&widget) || (combo && combo->isEditable()))
        return validPart({widget.minimumSizeHint().width(), widget.sizeHint().height()});
    return validPart(widget.sizeHint());
}

QRect DesignedLayout::placed(const Item& item) const
{
    const QRect& d = item.designed;
    const int left = scaled(d.x(), across_);
    const int top = scaled(d.y(), down_);
    if (item.sizedByContent)
        return {left + item.nudge.x(), top + item.nudge.y(), item.needed.width(), item.needed.height()};
    const int width = scaled(d.x() + d.width(), across_) - left;
    const int height = scaled(d.y() + d.height(), down_) - top;
    return {left, top, std::max(width, item.needed.width()), std::max(height, item.needed.height())};
}

QSize DesignedLayout::clientSize() const
{
    return {scaled(client_.width(), across_), scaled(client_.height(), down_)};
}

// A designed size that is too small stretches its whole direction.
void DesignedLayout::growForSizes()
{
    for (const Item& item : items_) {
        if (item.sizedByContent)
            continue;
        if (item.designed.width() > 0)
            across_ = std::max(across_, double(item.needed.width()) / item.designed.width());
        if (item.designed.height() > 0)
            down_ = std::max(down_, double(item.needed.height()) / item.designed.height());
    }
}

bool DesignedLayout::clashes(std::size_t a, std::size_t b) const
{
    if (b == items_.size())
        return !QRect(QPoint(0, 0), clientSize()).contains(placed(items_[a]));
    return placed(items_[a]).intersects(placed(items_[b]));
}

// The steps of one percent that part a clash when only one factor widens;
// none within the bound when that direction cannot part it.
int DesignedLayout::stepsToPart(std::size_t a, std::size_t b, double& factor)
{
    const double before = factor;
    int found = MostSteps + 1;
    for (int steps = 1; steps <= MostSteps; ++steps) {
        factor *= Step;
        if (!clashes(a, b)) {
            found = steps;
            break;
        }
    }
    factor = before;
    return found;
}

bool DesignedLayout::growForOneClash()
{
    // b == the number of items stands for the window's edges.
    for (std::size_t a = 0; a < items_.size(); ++a) {
        for (std::size_t b = a + 1; b <= items_.size(); ++b) {
            if (!clashes(a, b) || unsolvable_.count({a, b}))
                continue;
            const int across = stepsToPart(a, b, across_);
            const int down = stepsToPart(a, b, down_);
            if (std::min(across, down) > MostSteps) {
                if (nudgeApart(a, b))
                    return true;
                unsolvable_.insert({a, b});
                continue;
            }
            double& factor = across <= down ? across_ : down_;
            for (int step = 0; step < std::min(across, down); ++step)
                factor *= Step;
            return true;
        }
    }
    return false;
}

// Two controls that the design itself lets meet (a caption a pixel into the box
// beside it) part no matter how far the design stretches: the caption, sized by
// its content, moves just past the other control, right or down, whichever is less.
bool DesignedLayout::nudgeApart(std::size_t a, std::size_t b)
{
    if (b == items_.size())
        return false;
    for (const auto& [moving, fixed] : {std::pair{a, b}, std::pair{b, a}}) {
        Item& caption = items_[moving];
        if (!caption.sizedByContent)
            continue;
        const QRect from = placed(caption);
        const QRect other = placed(items_[fixed]);
        const int right = from.left() > other.left() ? other.right() + 1 - from.left() : 0;
        const int down = from.top() > other.top() ? other.bottom() + 1 - from.top() : 0;
        if (right <= 0 && down <= 0)
            continue;
        if (down > 0 && (right <= 0 || down <= right))
            caption.nudge.ry() += down;
        else
            caption.nudge.rx() += right;
        return true;
    }
    return false;
}

QSize DesignedLayout::apply() const
{
    for (const Item& item : items_)
        item.widget->setGeometry(placed(item));
    return clientSize();
}

} // namespace ov::console
