#pragma once
// The main window with its open-bills and tickets panes on fixture pages, a
// hub of fake workstations whose rows the list shows, and the test hook's PDF
// printer. Helpers act in a pane's page as the operator would.
#include "MainWindowTestSupport.h"
#include "commands/CommandFakes.h"

#include "console/printing/ConsolePrinters.h"
#include "console/app/ConsoleTestHooks.h"
#include "console/statuslist/StatusListView.h"
#include "console/statuslist/StatusIconView.h"
#include "console/statuslist/StatusReportView.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QWebEnginePage>

namespace ov::test {

// Bill 17 of the open-bills fixture page, continued on PC03 through the member logon dialog.
inline const QString bill17OnPC03 =
    QStringLiteral("CustomerID=ann%26co&CustomerPassword=p%3D1%262&Credit=3.25&Payment=4&BillID=17&wsName=PC03");

class PanesFixture : public MainWindowTest {
protected:
    static constexpr std::int32_t Disconnected = -1, Idle = 0, Billing = 1, Locked = 2, NoShift = 3;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        qputenv(console::ConsoleTestHooks::EnvironmentName, "1");
        qputenv(console::ConsolePrinters::PrintersVariable, "Desk");
        console::ConsolePrinters::forget();
        pages->setBody(QStringLiteral("/OVM/OpenBills.asp"), consoleFixturePage(QStringLiteral("OpenBillsCommands.asp")));
        pages->setBody(QStringLiteral("/ovm/OVPrepaidCard.asp"), consoleFixturePage(QStringLiteral("OVPrepaidCardLogon.asp")));
        // Out of the hub's name order on purpose: lists follow the hub's own order.
        hub = std::make_shared<FakeHub>();
        hub->add(QStringLiteral("PC09"), Idle);
        hub->add(QStringLiteral("PC02"), Billing);
        hub->add(QStringLiteral("PC05"), Locked, -1);
        hub->add(QStringLiteral("PC01"), Disconnected);
        hub->add(QStringLiteral("PC07"), NoShift);
        hub->add(QStringLiteral("PC03"), Idle);
        console::consoleContext().serverWorkstations = hub;
        console::consoleContext().shiftActive = true;
        // The name column shown: only the label hits a row in the report view.
        *console::consoleContext().statusFieldSettings.find(QStringLiteral("displayworkstationfield")) = {-1, 1, 1500};
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        console::consoleContext().serverWorkstations.reset();
        console::ConsolePrinters::forget();
        qunsetenv(console::ConsoleTestHooks::EnvironmentName);
        qunsetenv(console::ConsolePrinters::PrintersVariable);
    }

    // Shown, through its first activation, with both panes' pages complete and the list in view.
    console::frmMain& readyMain()
    {
        console::frmMain& main = shownMain();
        console::consoleContext().loginEmployee = QStringLiteral("op");
        console::consoleContext().loginPassword = QStringLiteral("pw");
        EXPECT_TRUE(waitFor([&] {
            return !main.firstActivationPending() && main.wbOpenBills()->hasDocument() && main.wbNewCard()->hasDocument();
        }));
        main.NodeClick(main.treeNode(QStringLiteral("workstationstatus")));
        runFor(100);
        pages->clearRequests();
        return main;
    }

    // Runs a script on an element of the page and waits until the view has reported the event.
    template <typename Signal>
    static void actOn(console::PageView* view, Signal signal, const QString& id, const QString& action)
    {
        QSignalSpy reported(view, signal);
        evaluate(view, QStringLiteral("(function (e) { %2 })(document.getElementById('%1')); true").arg(id, action));
        EXPECT_TRUE(waitFor([&] { return !reported.isEmpty(); })) << id;
        runFor(50);
    }

    static void click(console::PageView* view, const QString& id)
    {
        actOn(view, &console::PageView::clicked, id, QStringLiteral("e.click();"));
    }

    static void rightClick(console::PageView* view, const QString& id)
    {
        actOn(view, &console::PageView::contextMenuAsked, id,
              QStringLiteral("e.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true}));"));
    }

    // Starts a drag on the element; gives the data the drag carries.
    static QString startDrag(console::PageView* view, const QString& id)
    {
        QSignalSpy started(view, &console::PageView::dragStarted);
        const QString carried =
            evaluate(view, QStringLiteral("window.ovTestDrag = new DataTransfer();"
                                          "document.getElementById('%1').dispatchEvent("
                                          "new DragEvent('dragstart', {dataTransfer: window.ovTestDrag, bubbles: true}));"
                                          "window.ovTestDrag.getData('text/plain')")
                               .arg(id))
                .toString();
        EXPECT_TRUE(waitFor([&] { return !started.isEmpty(); })) << id;
        return carried;
    }

    static void endDrag(console::PageView* view, const QString& id)
    {
        actOn(view, &console::PageView::dragEnded, id,
              QStringLiteral("e.dispatchEvent(new DragEvent('dragend', {bubbles: true}));"));
    }

    // The view the list shows in its current mode.
    static QAbstractItemView* shownView(console::frmMain& main)
    {
        console::StatusListView* list = main.lvWsStatus();
        return list->viewMode() == 3 ? static_cast<QAbstractItemView*>(list->reportView())
                                     : static_cast<QAbstractItemView*>(list->iconView());
    }

    static QWidget* listViewport(console::frmMain& main) { return shownView(main)->viewport(); }

    // The middle of a row's label or icon; empty space below the rows for an empty key.
    static QPoint pointOf(console::frmMain& main, const QString& key)
    {
        QAbstractItemView* view = shownView(main);
        const int row = main.lvWsStatus()->keysInListOrder().indexOf(key);
        if (row < 0)
            return {10, view->viewport()->height() - 5};
        return view->visualRect(view->model()->index(row, 0)).center();
    }

    struct DragOutcome {
        bool accepted = false;  // the list allows a drop here
        bool dropped = false;   // the drop was taken
    };

    // A drag carrying the text enters the list, moves over a row and, when
    // allowed there, drops; without `release` it leaves the list instead.
    static DragOutcome dragOver(console::frmMain& main, const QString& key, const QString& text, bool release = true)
    {
        QWidget* viewport = listViewport(main);
        const QPoint at = pointOf(main, key);
        QMimeData data;
        data.setText(text);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        DragOutcome outcome;
        outcome.accepted = enter.isAccepted() && move.isAccepted() && move.dropAction() == Qt::CopyAction;
        if (!release) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(viewport, &leave);
            return outcome;
        }
        if (outcome.accepted) {
            QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
            outcome.dropped = drop.isAccepted();
        }
        runFor(50);
        return outcome;
    }

    QStringList printed() const
    {
        return QDir(folder.file(QStringLiteral("printed"))).entryList(QDir::Files, QDir::Name);
    }

    // The query of the first request for a path, once it has come; nothing when none came.
    std::optional<QString> requested(const QString& path)
    {
        if (!waitForRequest(path))
            return std::nullopt;
        return pages->requestsFor(path).first().query;
    }

    // The paths asked for, in order.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const RecordedRequest& request : pages->requests())
            paths << request.path;
        return paths;
    }

    static bool popupShown() { return QApplication::activePopupWidget() != nullptr; }

    static void closePopups()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    std::shared_ptr<FakeHub> hub;
};

} // namespace ov::test
