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
#include "monitor/DialogShow.h"
#include "monitor/Properties.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 9;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0) {
        runs = std::max(1, args.value(at + 1).toInt());
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    QTemporaryDir temp;
    const QString given = args.value(0);
    if (given.isEmpty()) {
        int days = 0;
        WriteBenchDatabase(temp.path(), &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(temp.path()));
    } else if (!QFile::copy(QDir(given).filePath("wendrel.db"), temp.filePath("wendrel.db"))) {
        std::fprintf(stderr, "No wendrel.db in %s\n", qPrintable(given));
        return 1;
    }
    auto opened = RegistryStore::open(temp.filePath("wendrel.db"));
    if (!opened.store) {
        std::fprintf(stderr, "Cannot open the database\n");
        return 1;
    }
    RegistryObject = opened.store.get();
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));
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
    RegistryObject = nullptr;
    return 0;
}
