#pragma once

#include <QObject>

namespace ov {

// The script engine runs the reactions of a settled promise later, as events
// of the event loop: after the page has ended, outside its time limit and
// with its request gone. While this filter is installed on the application,
// such events are dropped: what a page does happens while it runs.
class LateJobFilter : public QObject {
    Q_OBJECT
public:
    LateJobFilter();
    ~LateJobFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ov
