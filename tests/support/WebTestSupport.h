#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWebEngineView;

namespace ov::test {

// The test process's widget application, ready for web views; created on first use.
void useWebApplication();

// Runs a real event loop until the condition holds or the time is up; false on
// time-out. Web views need a loop of their own: processing events by hand starves them.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000);

// Lets the event loop run for a while.
void runFor(int ms);

// Runs a script in the view's page and waits for what it gives back; an
// invalid value when the page has not answered by waitFor's time.
QVariant evaluate(QWebEngineView* view, const QString& script);

} // namespace ov::test
