// bench_accountwindow [data folder] [--runs N]: times the account window
// opened on the current period for the benchmark user, from the command to
// its last paint: the first opening of the run (the window's classes,
// pictures and fonts are loaded then; bar 60 ms) and the openings after it
// (median of N, default 9; bar 50 ms). Each opening is creation, the show
// handler with its list fills, and the paints that follow; each window is
// closed and freed before the next. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise. The database is copied (or generated, when
// no folder is given) into a temporary folder, so the one given is never
// changed. Prints "measure, bar, figure" lines.

#include "BenchData.h"

#include "core/Dialogs.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Users.h"
#include "gui/DialogShow.h"
#include "monitor/Properties.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Counts the paints of the account window's widgets.
class WindowPaints : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && MainForm && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == MainForm)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The copy of the database written out before anything is timed: its
// write-back would slow the reads of the first opening.
void settle(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral("wendrel.db"))), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// Milliseconds from asking for the window to the end of its paints: the
// events are handled until the window has painted, and then those its
// paint left.
double openOnce(WindowPaints& counter) {
    counter.paints = 0;
    QElapsedTimer timer;
    timer.start();
    ShowMainForm();
    QCoreApplication::processEvents();
    while (counter.paints == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (counter.paints == 0)
        std::fprintf(stderr, "The account window did not paint\n");
    if (MainForm)
        MainForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const BenchRun run(app.arguments(), 9, true);
    if (!run.opened())
        return 1;
    settle(run.folder);
    const int runs = run.runs;
    SetDefaultSettings();
    ShowTipForm = false;
    ReadRegInteger("NumberOfUsers", "General", NumberOfUsers);
    CurrentUser = PreviousUser = 1;
    IsAdmin = true;
    LoginUser();
    if (!LoggedIn) {
        std::fprintf(stderr, "The benchmark user could not log in\n");
        return 1;
    }

    DialogShow host;
    setDialogHost(&host);
    registerAccountWindow(host);
    WindowPaints counter;
    app.installEventFilter(&counter);

    const double first = openOnce(counter);
    std::vector<double> again;
    for (int i = 0; i < runs; ++i)
        again.push_back(openOnce(counter));
    std::printf("measure, bar, figure\n");
    std::printf("account window first opening, command to last paint ms, 60, %.1f\n", first);
    PrintRuns("account window opening again, command to last paint", 50, again, 1);
    return 0;
}
