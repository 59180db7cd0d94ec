// bench_accountwindow [data folder] [--runs N]: times the account window
// opened on the current period for the ten-year benchmark user: the first
// opening of the run (the window's classes, pictures and fonts are loaded
// then) and the openings after it (median of N, default 9). Each opening is
// creation, the show handler with its list fills, and a full paint; each
// window is closed and freed before the next. Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise. The database is copied (or
// generated, when no folder is given) into a temporary folder, so the one
// given is never changed. Prints "measure, bar, figure" lines.

#include "BenchData.h"

#include "core/Dialogs.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Users.h"
#include "gui/DialogShow.h"
#include "monitor/Properties.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds from asking for the window to its first full paint.
double openOnce() {
    QElapsedTimer timer;
    timer.start();
    ShowMainForm();
    QCoreApplication::processEvents();
    if (MainForm)
        MainForm->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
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

    const double first = openOnce();
    std::vector<double> again;
    for (int i = 0; i < runs; ++i)
        again.push_back(openOnce());
    std::sort(again.begin(), again.end());
    const double median = again[again.size() / 2];
    std::printf("measure, bar, figure\n");
    std::printf("account window opened on the current period (first in the run), 100 ms, "
                "%.1f ms\n",
                first);
    std::printf("account window opened on the current period (again; median of %d, "
                "%.1f..%.1f), 50 ms, %.1f ms\n",
                runs, again.front(), again.back(), median);
    return 0;
}
