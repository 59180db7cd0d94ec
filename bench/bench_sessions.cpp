// bench_sessions: the account window's Sessions page on a copy of the
// benchmark database, each time from the command to the list painted:
// - the window opened on the current period: the first opening of the run
//   (bar 60 ms), then the following ones (bar 50 ms);
// - its list switched to all periods: the first switch of the run (bar
//   100 ms), then the following ones (bar 100 ms), and once more with the
//   database file's pages dropped from the page cache first (no bar);
// - a page-down repaint of that list (bar 16 ms).
// Prints "measure, bar, figure" lines: a first call as it is, the others as
// medians and spread.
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
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// What the command left to paint, painted: the posted paints, or the list
// at once where none came.
void paintList(QTableView* list, PaintCounter& counter) {
    counter.paints = 0;
    QApplication::processEvents();
    if (counter.paints == 0)
        list->viewport()->repaint();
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
    return msSince(timer);
}

// The list switched to all periods as the combo's choice does, painted.
double showAllPeriods(Window& window) {
    QElapsedTimer timer;
    timer.start();
    window.page->AccountComboBox->setCurrentIndex(0);
    window.page->AccountComboBoxChange();
    paintList(window.list, window.paints);
    return msSince(timer);
}

// Back to the current period, untimed.
void showCurrentPeriod(Window& window) {
    window.page->AccountComboBox->setCurrentIndex(window.page->AccountComboBox->count() - 1);
    window.page->AccountComboBoxChange();
    QApplication::processEvents();
}

// The database file written out, so that its write-back slows no timed
// read, and with Drop its pages dropped from the page cache too, so that
// the next read of them is a read of the disk.
bool writeOut(const QString& path, bool drop) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    bool done = ::fdatasync(fd) == 0;
    if (drop)
        done = done && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return done;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const BenchRun run(app.arguments(), 15, true);
    if (!run.opened())
        return 1;
    const QString file = QDir(run.folder).filePath(QStringLiteral("wendrel.db"));
    writeOut(file, false);
    const int runs = run.runs;
    SetDefaultSettings();
    ShowTipForm = false;
    SeperateDays = true;
    IsAdmin = true;
    LogInBenchUser();

    // The first calls of the run: the window's classes, pictures and fonts
    // are loaded, the list's code and the store's reads run for the first
    // time.
    Window window;
    const double firstOpening = openWindow(window);
    const double firstAll = showAllPeriods(window);
    const int rows = window.list->model()->rowCount();
    closeWindow(window);

    std::vector<double> opens, switches, pages;
    for (int i = 0; i < runs; ++i) {
        opens.push_back(openWindow(window));
        switches.push_back(showAllPeriods(window));

        // Scrolling from the top, a page at a time: the key and the repaint
        // of what it brings into view.
        QTableView* list = window.list;
        list->setFocus();
        list->scrollToTop();
        list->setCurrentIndex(list->model()->index(0, 0));
        QApplication::processEvents();
        for (int p = 0; p < 5; ++p) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(list, &key);
            paintList(list, window.paints);
            pages.push_back(msSince(timer));
        }
        closeWindow(window);
    }

    // All periods once more, the file read from the disk.
    openWindow(window);
    showCurrentPeriod(window);
    const bool dropped = writeOut(file, true);
    const double cold = showAllPeriods(window);
    closeWindow(window);

    std::printf("Sessions page: %d rows for all periods (%d periods)\n", rows,
                int(AccountPeriods.size()) - 1);
    std::printf("account window first opening ms, 60, %.2f\n", firstOpening);
    PrintRuns("account window opening", 50, opens, 2);
    std::printf("session list all periods first call ms, 100, %.2f\n", firstAll);
    PrintRuns("session list all periods", 100, switches, 2);
    if (dropped)
        std::printf("session list all periods from the disk ms, -, %.2f\n", cold);
    PrintRuns("session list page down", 16, pages, 2);
    return 0;
}
