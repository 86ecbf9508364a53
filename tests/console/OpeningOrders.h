#pragma once

#include "console/pages/PageView.h"
#include "tests/support/FixturePageServer.h"
#include "tests/support/WebTestSupport.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::test {

// One order of the engine's reports for two openings in one view: a first
// opening of a page the server does not have (404), answers late (after the
// next opening) or answers at once, then the last opening. The last one comes
// at once, or a while after the first page's request reached the server,
// with the loop held before and after it as a busy machine holds it: the
// engine then has the first page's answer, refusal or end on its way while
// the last opening is handed over.
struct OpeningOrder {
    enum class First { Missing, Slow, Fast };
    First first;
    int gapMs; // after the first page's request arrived; negative: at once

    std::string text() const
    {
        const char* names[] = {"a missing page", "a slow page", "a fast page"};
        const std::string when =
            gapMs < 0 ? "at once" : std::to_string(gapMs) + " ms after its request";
        return std::string(names[static_cast<int>(first)]) + ", the next opening " + when;
    }
};

inline std::vector<OpeningOrder> openingOrders()
{
    std::vector<OpeningOrder> orders;
    for (const OpeningOrder::First first : {OpeningOrder::First::Missing, OpeningOrder::First::Slow, OpeningOrder::First::Fast}) {
        for (const int gapMs : {-1, 0, 10, 30, 80, 300})
            orders.push_back({first, gapMs});
    }
    return orders;
}

// How long the loop is held on either side of the last opening.
constexpr int busyMachineMs = 200;

// The pages of the orders on the fixture server: the first opening's path
// answers as the order says, the last one's at once with a page of its own.
struct OpeningPages {
    FixturePageServer& server;
    QString firstPath;
    QString lastPath;

    void prepare(const OpeningOrder& order) const
    {
        server.release(firstPath);
        server.clearBody(firstPath);
        if (order.first != OpeningOrder::First::Missing)
            server.setBody(firstPath, "<html id=\"ovInstance\"><body id=\"firstPage\"><p>first</p></body></html>");
        if (order.first == OpeningOrder::First::Slow)
            server.hold(firstPath);
        server.setBody(lastPath, "<html id=\"ovInstance\"><body id=\"lastPage\"><p>last</p></body></html>");
        server.clearRequests();
    }
};

// Runs every order, then waits for the last page. After each order, the last page is the one shown, it was asked for
// exactly once, it is the only page the view reported since its opening, and
// the view reported no refusal since. `refusalShown` adds what the window
// shows of a refusal.
inline void holdEveryOrder(console::PageView* view, const OpeningPages& pages, const std::function<void()>& openFirst,
                           const std::function<void()>& openLast, const std::function<bool()>& refusalShown)
{
    for (const OpeningOrder& order : openingOrders()) {
        SCOPED_TRACE(order.text());
        pages.prepare(order);
        QStringList loads;
        int refusals = 0;
        const auto since = QObject::connect(view, &console::PageView::opening, [&] {
            loads.clear();
            refusals = 0;
        });
        const auto loaded = QObject::connect(view, &console::PageView::loaded, [&](const console::PageSnapshot& page) {
            loads.append(page.chain.isEmpty() ? QStringLiteral("-") : page.chain.first().id);
        });
        const auto refused = QObject::connect(view, &console::PageView::refused, [&] { ++refusals; });
        openFirst();
        if (order.gapMs >= 0) {
            waitFor([&] { return !pages.server.requestsFor(pages.firstPath).isEmpty(); }, 3000);
            runFor(order.gapMs);
        }
        QThread::msleep(busyMachineMs);
        openLast();
        QThread::msleep(busyMachineMs);
        // A slow page's answer comes only now, to an opening given up.
        pages.server.release(pages.firstPath);
        const auto lastShown = [&] {
            return view->hasDocument() && evaluate(view, QStringLiteral("location.pathname")).toString() == pages.lastPath;
        };
        const bool shown = waitFor(lastShown, 10000);
        // Whatever of the first opening still reaches the view comes now.
        runFor(300);
        QObject::disconnect(since);
        QObject::disconnect(loaded);
        QObject::disconnect(refused);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(lastShown());
        EXPECT_EQ(pages.server.requestsFor(pages.lastPath).size(), 1);
        EXPECT_EQ(loads.join(' ').toStdString(), "lastPage");
        EXPECT_EQ(refusals, 0);
        EXPECT_FALSE(refusalShown());
    }
}

} // namespace ov::test
