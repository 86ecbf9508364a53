// The console's workstation list with 500 workstations, widgets offscreen: a
// rebuild from the status document with the remembered sort, a round of time
// updates and a run of connects, each beside the rows alone without any view.
#include "bench/AnchorTimer.h"
#include "common/automation/Variant.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/statuslist/StatusListView.h"
#include "console/app/SystemBeep.h"
#include "console/app/csControlObject.h"
#include "console/mainwindow/frmMain.h"
#include "console/statuslist/WorkstationStatusModel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Workstations = 500;

QString statusDocument()
{
    QString text = u"<WorkstationsStatus>"_s;
    for (int i = 1; i <= Workstations; ++i)
        text += uR"(<Workstation><Name>PC%1</Name><State>%2</State><BillID>%3</BillID><Customer>guest%1</Customer>)"
                uR"(<LogonTime>12/14/2026 5:45:00 PM</LogonTime><ElapsedTime>%4</ElapsedTime><PriceList>Hourly</PriceList>)"
                uR"(<TotalAmount>%5</TotalAmount><Payment>0</Payment><Credit>0.00</Credit><ActiveApp>Browser</ActiveApp>)"
                uR"(<Virtual>0</Virtual><RemainingTime>-1</RemainingTime><RemainingAmount>-1</RemainingAmount>)"
                uR"(<AwardedPoints>0</AwardedPoints></Workstation>)"_s.arg(i)
                    .arg(i % 3 == 0 ? 0 : 1)
                    .arg(1000 + (i * 7919) % 500)
                    .arg(i % 240)
                    .arg(i * 0.25, 0, 'f', 2);
    return text + u"</WorkstationsStatus>"_s;
}

QStringList timeDocuments()
{
    QStringList documents;
    for (int i = 1; i <= Workstations; ++i)
        documents << uR"(<UpdateTime><Workstation><Name>PC%1</Name><ElapsedTime>%2</ElapsedTime><Rate>Hourly</Rate>)"
                     uR"(<Amount>%3</Amount><RemainingAmount>-1</RemainingAmount><RemainingTime>-1</RemainingTime>)"
                     uR"(<AwardedPoints>0</AwardedPoints></Workstation></UpdateTime>)"_s.arg(i)
                         .arg(i % 240 + 1)
                         .arg(i * 0.25 + 0.02, 0, 'f', 2);
    return documents;
}

// Every column shown at positions 1 to 14.
void showEveryColumn()
{
    std::int32_t position = 1;
    for (const char* id : console::StatusFieldSettings::ids())
        *console::consoleContext().statusFieldSettings.find(QLatin1String(id)) = {1, position++, 1200.0};
}

// The main window, loaded once for the program, in the report view with the
// list sorted descending by its third column.
console::frmMain& mainWindow()
{
    static console::frmMain* main = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        static int argc = 1;
        static char name[] = "bench_status_list";
        static char* argv[] = {name, nullptr};
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        new QApplication(argc, argv);
        console::ConsoleEnd::setEndAction([](int) {});
        console::SystemBeep::setSound([] {});
        showEveryColumn();
        console::frmMain& window = console::ConsoleWindows::main();
        window.lvWsStatus()->setViewMode(3);
        window.setSortChoice({u"2"_s, u"1"_s});
        return &window;
    }();
    return *main;
}

void BM_RefreshListViewOf500WithSort(benchmark::State& state)
{
    console::frmMain& main = mainWindow();
    const QString document = statusDocument();
    console::WorkstationStatusModel rowsAlone(console::consoleContext().statusFieldSettings);
    bench::AnchorTimer timer;
    for (auto _ : state) {
        timer.subject([&] { main.RefreshListView(document); });
        timer.anchor([&] { rowsAlone.refreshFromStatusDocument(document); });
    }
    if (main.lvWsStatus()->keysInListOrder().size() != Workstations || main.lvWsStatus()->headerImage(3) != u"Desc"_s)
        state.SkipWithError("the list was not rebuilt and sorted");
    timer.report(state);
}
BENCHMARK(BM_RefreshListViewOf500WithSort)->Unit(benchmark::kMillisecond);

void BM_UpdateTimeRoundOf500(benchmark::State& state)
{
    console::frmMain& main = mainWindow();
    const QString document = statusDocument();
    const QStringList updates = timeDocuments();
    main.RefreshListView(document);
    console::WorkstationStatusModel rowsAlone(console::consoleContext().statusFieldSettings);
    rowsAlone.refreshFromStatusDocument(document);
    bench::AnchorTimer timer;
    for (auto _ : state) {
        timer.subject([&] {
            for (const QString& update : updates)
                main.UpdateTime(update);
        });
        timer.anchor([&] {
            for (const QString& update : updates)
                rowsAlone.updateTime(update, true);
        });
    }
    timer.report(state);
}
BENCHMARK(BM_UpdateTimeRoundOf500)->Unit(benchmark::kMillisecond);

// 500 connects in a row, each carrying the whole list; a sample is one connect.
void BM_NewConnectRunOf500(benchmark::State& state)
{
    mainWindow();
    const QString document = statusDocument();
    console::csControlObject control;
    console::WorkstationStatusModel rowsAlone(console::consoleContext().statusFieldSettings);
    bench::AnchorTimer timer;
    for (auto _ : state) {
        for (int i = 1; i <= Workstations; ++i) {
            const Arguments args{Variant(u"PC%1"_s.arg(i)), Variant(document)};
            timer.subject([&] { control.call(u"NewConnect"_s, args); });
            timer.anchor([&] { rowsAlone.refreshFromStatusDocument(document); });
        }
    }
    timer.report(state);
}
BENCHMARK(BM_NewConnectRunOf500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
