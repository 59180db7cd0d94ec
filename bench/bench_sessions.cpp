// bench_sessions: the account window's Sessions page on the benchmark
// database (about 11,000 sessions at ten years):
// - the window opened on the current period, the first opening of the run
//   (bar 100 ms) and the following ones (bar 50 ms);
// - its list switched to all periods, to the list being filled (bar 300 ms);
// - a page-down repaint of that list (bar 16 ms).
// Prints "measure, bar, figure" lines: the first opening as it is, the
// others as medians and spread.
//
//     bench_sessions [data folder] [--runs N]
//
// Without a folder the database is generated in a temporary folder first.

#include "BenchData.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "monitor/Properties.h"
#include "monitor/SessionsPage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The window created and shown on the current period, its first paint done.
double openWindow(std::unique_ptr<TMainForm>& window) {
    QElapsedTimer timer;
    timer.start();
    window = std::make_unique<TMainForm>();
    window->show();
    QApplication::processEvents();
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const BenchRun run(app.arguments(), 15, false);
    if (!run.opened())
        return 1;
    const int runs = run.runs;
    SetDefaultSettings();
    ShowTipForm = false;
    SeperateDays = true;
    IsAdmin = true;
    LogInBenchUser();

    std::unique_ptr<TMainForm> window;
    const double first = openWindow(window);
    window.reset();
    std::vector<double> opens, switches, pages;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        opens.push_back(openWindow(window));
        auto* page = window->findChild<TSessionsPage*>(QStringLiteral("TabSheet2"));
        QTableView* list = page->SessionInfoListView;

        QElapsedTimer timer;
        timer.start();
        page->AccountComboBox->setCurrentIndex(0);
        page->AccountComboBoxChange();
        switches.push_back(msSince(timer));
        rows = list->model()->rowCount();

        // Scrolling from the top, a page at a time: the key and the repaint
        // of what it brings into view.
        list->setFocus();
        list->scrollToTop();
        list->setCurrentIndex(list->model()->index(0, 0));
        QApplication::processEvents();
        for (int p = 0; p < 5; ++p) {
            timer.restart();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(list, &key);
            list->viewport()->repaint();
            pages.push_back(msSince(timer));
        }
        window.reset();
    }

    std::printf("Sessions page on %s: %d rows for all periods (%d periods)\n",
                qPrintable(run.folder), rows, int(AccountPeriods.size()) - 1);
    std::printf("account window first opening ms, 100, %.2f\n", first);
    PrintRuns("account window opening", 50, opens, 2);
    PrintRuns("session list all periods", 300, switches, 2);
    PrintRuns("session list page down", 16, pages, 2);
    return 0;
}
