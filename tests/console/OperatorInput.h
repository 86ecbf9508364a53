#pragma once

#include "tests/support/WebTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWebEngineView>

#include <functional>

namespace ov::test {

// What the operator does in a page with the mouse and the keyboard, as the
// view receives it from the window system (not the page's own events).
class OperatorInput {
public:
    explicit OperatorInput(QWebEngineView* view) : view_(view) {}

    void click(const QString& id) { QTest::mouseClick(surface(), Qt::LeftButton, {}, centreOf(id)); }
    // As the window system delivers it: the second press comes as the
    // double-click. The step runs between the two clicks (the operator's hand
    // is slower than the engine: the first click's form is on its way).
    void doubleClick(const QString& id, const std::function<void()>& between)
    {
        const QPoint at = centreOf(id);
        QTest::mousePress(surface(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, at);
        between();
        QMouseEvent second(QEvent::MouseButtonDblClick, at, surface()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(surface(), &second);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, at);
    }
    // Enter twice in the field, the step between the two.
    void pressEnterTwice(const QString& fieldId, const std::function<void()>& between)
    {
        focus(fieldId);
        QTest::keyClick(surface(), Qt::Key_Return);
        between();
        QTest::keyClick(surface(), Qt::Key_Return);
    }

private:
    QWidget* surface() const { return view_->focusProxy() ? view_->focusProxy() : view_; }

    QPoint centreOf(const QString& id) const
    {
        const QVariantList centre = evaluate(view_, QStringLiteral("(function () { var r = document.getElementById('%1')"
                                                                   ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                                                   " r.top + r.height / 2]; })()")
                                                        .arg(id))
                                        .toList();
        return QPoint(centre.value(0).toInt(), centre.value(1).toInt());
    }

    void focus(const QString& id) const
    {
        view_->window()->activateWindow();
        surface()->setFocus();
        evaluate(view_, QStringLiteral("document.getElementById('%1').focus(); true").arg(id));
    }

    QWebEngineView* view_;
};

} // namespace ov::test
