#pragma once

#include "console/dialogs/PageDialog.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/pages/PageView.h"
#include "tests/support/FixturePageServer.h"
#include "tests/support/WebTestSupport.h"

#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ov::test {

// Runs the action once the view's page has completed and while it shows:
// the message number of the page's address is handed to it.
inline QMetaObject::Connection onEveryPage(console::PageView* view, std::function<void(const QString& msgID)> action)
{
    return QObject::connect(view, &console::PageView::loaded, view, [view, action](const console::PageSnapshot& page) {
        if (page.chain.isEmpty())
            return;
        const QString msgID = QUrlQuery(view->url()).queryItemValue(QStringLiteral("msgID"));
        QTimer::singleShot(0, view, [action, msgID] { action(msgID); });
    });
}

inline void clickIn(console::PageView* view, const QString& id)
{
    view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
}

// Ends whatever modal showing hangs: a test that would wait forever fails instead.
class Watchdog {
public:
    Watchdog(console::PageDialog* dialog, int ms = 20000)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [dialog] {
            ADD_FAILURE() << "a modal showing did not end";
            if (dialog->window())
                dialog->window()->close();
        });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

} // namespace ov::test
