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
// the last opening is handed over. A missing page refused late (the server
// answers its 404 a while after the request) is followed by the last opening
// a few ms after that answer, with the loop running as on an idle machine:
// the engine then ends the refusal and shows its error page while the last
// opening is handed over.
struct OpeningOrder {
    enum class First { Missing, Slow, Fast, RefusedLate };
    First first;
    int gapMs; // after the first page's request arrived (its refusal let go, refused late); negative: at once

    std::string text() const
    {
        const char* names[] = {"a missing page", "a slow page", "a fast page", "a missing page refused late"};
        const char* after = first == First::RefusedLate ? " ms after its refusal" : " ms after its request";
        const std::string when = gapMs < 0 ? "at once" : std::to_string(gapMs) + after;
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
    for (const int gapMs : {0, 10, 20, 30, 40, 50, 60, 80})
        orders.push_back({OpeningOrder::First::RefusedLate, gapMs});
    return orders;
}

// How long the server takes to refuse a page refused late.
constexpr int lateRefusalMs = 400;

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
        if (order.first == OpeningOrder::First::Slow || order.first == OpeningOrder::First::RefusedLate)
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
        const bool busy = order.first != OpeningOrder::First::RefusedLate;
        if (order.gapMs >= 0)
            waitFor([&] { return !pages.server.requestsFor(pages.firstPath).isEmpty(); }, 3000);
        if (!busy) {
            runFor(lateRefusalMs);
            pages.server.release(pages.firstPath);
        }
        if (order.gapMs >= 0)
            runFor(order.gapMs);
        if (busy)
            QThread::msleep(busyMachineMs);
        openLast();
        if (busy)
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

// A moment of a pending opening at which the window is told to reload (as a
// payment's success reloads it): before the opening's request leaves, while
// the server holds its answer (gapMs after the request arrived), or gapMs
// after the answer was let go, when the page may already have come. The loop
// is held around the reload as a busy machine holds it.
struct ReloadMoment {
    bool answered;
    int gapMs; // negative: at once

    std::string text() const
    {
        if (!answered)
            return gapMs < 0 ? "a reload before the request leaves"
                             : "a reload " + std::to_string(gapMs) + " ms after the request arrived";
        return "a reload " + (gapMs < 0 ? std::string("at once") : std::to_string(gapMs) + " ms") +
               " after the answer was let go";
    }
};

inline std::vector<ReloadMoment> reloadMoments()
{
    std::vector<ReloadMoment> moments;
    for (const bool answered : {false, true}) {
        for (const int gapMs : {-1, 0, 10, 30, 80, 300})
            moments.push_back({answered, gapMs});
    }
    return moments;
}

// The window shows the first page; the operator opens the last one, which the
// server answers only when the moment says, and a reload comes at that
// moment, when the server's figures change: the server made the last page
// with the figures before ("lastPage") when its request arrived, with those
// after ("lastPageAfter") from the reload on. After each moment the window
// shows the last page with the figures after, and never the first page
// again: the first page was asked for once; the last one once when the
// reload came before its request left, otherwise twice (once more by GET,
// after the page on its way had come); the view reported the page with the
// figures before only when it had done so before the reload, and then the
// one with the figures after.
inline void holdEveryReloadMoment(console::PageView* view, const OpeningPages& pages, const std::function<void()>& openFirst,
                                  const std::function<void()>& openLast, const std::function<void()>& reload)
{
    const auto shows = [&](const QString& path) {
        return view->hasDocument() && evaluate(view, QStringLiteral("location.pathname")).toString() == path;
    };
    for (const ReloadMoment& moment : reloadMoments()) {
        SCOPED_TRACE(moment.text());
        pages.prepare({OpeningOrder::First::Fast, -1});
        openFirst();
        ASSERT_TRUE(waitFor([&] { return shows(pages.firstPath); }, 10000));
        pages.server.hold(pages.lastPath);
        QStringList loads;
        const auto loaded = QObject::connect(view, &console::PageView::loaded, [&](const console::PageSnapshot& page) {
            loads.append(page.chain.isEmpty() ? QStringLiteral("-") : page.chain.first().id);
        });
        openLast();
        if (moment.answered || moment.gapMs >= 0)
            waitFor([&] { return !pages.server.requestsFor(pages.lastPath).isEmpty(); }, 3000);
        if (moment.answered)
            pages.server.release(pages.lastPath);
        if (moment.gapMs >= 0)
            runFor(moment.gapMs);
        QThread::msleep(busyMachineMs);
        const bool reportedBefore = !loads.isEmpty();
        const bool sentBefore = moment.answered || moment.gapMs >= 0;
        pages.server.setBody(pages.lastPath, "<html id=\"ovInstance\"><body id=\"lastPageAfter\"><p>after</p></body></html>");
        reload();
        QThread::msleep(busyMachineMs);
        pages.server.release(pages.lastPath);
        const bool shown = waitFor([&] { return shows(pages.lastPath) && loads.endsWith("lastPageAfter"); }, 10000);
        // A reload that went on twice would ask again now.
        runFor(500);
        QObject::disconnect(loaded);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(shows(pages.lastPath));
        EXPECT_EQ(evaluate(view, QStringLiteral("document.body.id")).toString(), "lastPageAfter");
        EXPECT_EQ(pages.server.requestsFor(pages.firstPath).size(), 1);
        const QList<RecordedRequest> lastRequests = pages.server.requestsFor(pages.lastPath);
        EXPECT_EQ(lastRequests.size(), sentBefore ? 2 : 1);
        for (const RecordedRequest& request : lastRequests)
            EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(loads.join(' ').toStdString(), reportedBefore ? "lastPage lastPageAfter" : "lastPageAfter");
    }
}

} // namespace ov::test
