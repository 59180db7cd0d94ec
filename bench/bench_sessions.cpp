// bench_sessions: the session list of the account window's Sessions page on
// a copy of the benchmark database, each time from the command to the list
// painted (and, on a display, the server having taken the paint):
// - switched to all periods: the first switch is the first thing a fresh
//   process does after opening the window on the current period (bar
//   100 ms), one child process for each of N runs; the file is in the page
//   cache, as a running program's is. The same once more in another fresh
//   process with the file's pages dropped from the page cache first (no
//   bar). The child of the first switches again a few times, warm (bar
//   100 ms);
// - a page-down, the key and the repaint of the list it scrolls (bar 16 ms
//   on a real display; none offscreen, which paints into memory alone).
// The window's opening itself is bench_accountwindow's. Every row names its
// platform. Prints "measure, bar, figure" lines, medians and spreads.
//
//     bench_sessions [data folder] [--runs N] [-platform offscreen|xcb]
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

constexpr double SwitchBarMs = 100;
constexpr double PageBarMs = 16;
constexpr int WarmSwitches = 3; // in each child, after its first
constexpr int PagesDown = 5;

// What the command left to paint, painted: the posted paints, or the list
// at once where none came.
void paintList(QTableView* list, PaintCounter& counter) {
    counter.paints = 0;
    QApplication::processEvents();
    if (counter.paints == 0)
        list->viewport()->repaint();
    QGuiApplication::sync();
}

struct Window {
    std::unique_ptr<TMainForm> form;
    TSessionsPage* page = nullptr;
    QTableView* list = nullptr;
    PaintCounter paints;
};

void closeWindow(Window& window) {
    window.form.reset();
    window.page = nullptr;
    window.list = nullptr;
}

// The window created and shown on the current period, painted.
double openWindow(Window& window) {
    QElapsedTimer timer;
    timer.start();
    window.form = std::make_unique<TMainForm>();
    window.page = window.form->findChild<TSessionsPage*>(QStringLiteral("TabSheet2"));
    window.list = window.page->SessionInfoListView;
    window.list->viewport()->installEventFilter(&window.paints);
    window.form->show();
    paintList(window.list, window.paints);
    return MsSince(timer);
}

// The list switched to all periods as the combo's choice does, painted.
double showAllPeriods(Window& window) {
    QElapsedTimer timer;
    timer.start();
    window.page->AccountComboBox->setCurrentIndex(0);
    window.page->AccountComboBoxChange();
    paintList(window.list, window.paints);
    return MsSince(timer);
}

// Back to the current period, untimed.
void showCurrentPeriod(Window& window) {
    window.page->AccountComboBox->setCurrentIndex(window.page->AccountComboBox->count() - 1);
    window.page->AccountComboBoxChange();
    QApplication::processEvents();
}

// The child: the window opened on the current period, untimed; then the
// list switched to all periods, the first thing after it. "lists" then
// switches again, warm, and pages down; "disk" drops the file's pages from
// the page cache before its one switch.
int child(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString kind = args.value(2);
    const BenchRun run({args.value(0), args.value(3)}, 1, false);
    if (!run.opened())
        return 1;
    ReadSettingsFromDatabase();
    ShowTipForm = false;
    SeperateDays = true;
    IsAdmin = true;
    LogInBenchUser();

    Window window;
    openWindow(window);
    if (kind == QLatin1String("disk")) {
        if (!WriteOutFile(run.folder + QStringLiteral("/wendrel.db"), true)) {
            std::fprintf(stderr, "The file's pages could not be dropped\n");
            return 1;
        }
        ReportToParent("disk", {showAllPeriods(window)});
        return 0;
    }
    ReportToParent("first", {showAllPeriods(window)});
    ReportToParent("rows", {double(window.list->model()->rowCount())});
    std::vector<double> warm;
    for (int i = 0; i < WarmSwitches; ++i) {
        showCurrentPeriod(window);
        warm.push_back(showAllPeriods(window));
    }
    ReportToParent("warm", warm);

    // Scrolling from the top, a page at a time: the key and the repaint of
    // what it brings into view.
    QTableView* list = window.list;
    list->setFocus();
    list->scrollToTop();
    list->setCurrentIndex(list->model()->index(0, 0));
    QApplication::processEvents();
    std::vector<double> pages;
    for (int p = 0; p < PagesDown; ++p) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(list, &key);
        paintList(list, window.paints);
        pages.push_back(MsSince(timer));
    }
    ReportToParent("pages", pages);
    closeWindow(window);
    return 0;
}

int parent(const BenchArguments& given, const BenchCopy& copy) {
    const auto& [folder, runs, platform] = given;

    std::vector<double> first, disk, warm, pages;
    QString rows;
    for (int i = 0; i < runs; ++i) {
        for (const char* kind : {"lists", "disk"}) {
            const auto values = RunFreshChild({kind, copy.folder()}, platform);
            if (values.contains("error"))
                return 1;
            for (const auto& [key, into] : {std::pair{"first", &first},
                                            {"disk", &disk},
                                            {"warm", &warm},
                                            {"pages", &pages}}) {
                const std::vector<double> more = ChildFigures(values, key);
                into->insert(into->end(), more.begin(), more.end());
            }
            if (values.contains("rows"))
                rows = values.value("rows");
        }
    }
    std::printf("Sessions page on platform %s: %g rows for all periods\n", qPrintable(platform),
                rows.toDouble());
    const QByteArray list = "session list (" + platform.toUtf8() + ") ";
    PrintRuns(list + "all periods first (fresh process)", SwitchBarMs, first, 2);
    PrintRuns(list + "all periods first (fresh process, from the disk)", 0, disk, 2);
    PrintRuns(list + "all periods again, warm", SwitchBarMs, warm, 2);
    PrintRuns(list + "page down", platform == QLatin1String("xcb") ? PageBarMs : 0, pages, 2);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return BenchMain(argc, argv, child, parent);
}
