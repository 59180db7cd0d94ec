// bench_accountwindow [data folder] [--runs N] [-platform offscreen|xcb]:
// times the account window opened on the current period for the benchmark
// user, from the command to its last paint (and, on a display, the server
// having taken it): creation, the show handler with its list fills, and the
// paints that follow. The first opening is the first thing a fresh process
// does after its log-on, so the window's classes, pictures and fonts are
// loaded then and the program's caches are cold (bar 50 ms): one child
// process for each of N runs (default 9). Each child then opens it again a
// few times, warm (bar 50 ms). Each window is closed and freed before the
// next. The database is copied (or generated, when no folder is given) into
// a temporary folder, so the one given is never changed; its file is in the
// page cache, as a running program's is. The rows name the platform.
// Prints "measure, bar, figure" lines.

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
#include <QWidget>

#include <algorithm>
#include <cstdio>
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

constexpr double BarMs = 50;
constexpr int WarmOpenings = 3; // in each child, after its first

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
    QGuiApplication::sync();
    const double ms = MsSince(timer);
    if (counter.paints == 0)
        std::fprintf(stderr, "The account window did not paint\n");
    if (MainForm)
        MainForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// The child: logged on, then the first opening and the warm ones.
int child(int argc, char** argv) {
    QApplication app(argc, argv);
    const BenchRun run({app.arguments().value(0), app.arguments().value(2)}, 1, false);
    if (!run.opened())
        return 1;
    ReadSettingsFromDatabase();
    ShowTipForm = false;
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

    ReportToParent("first", {openOnce(counter)});
    std::vector<double> warm;
    for (int i = 0; i < WarmOpenings; ++i)
        warm.push_back(openOnce(counter));
    ReportToParent("warm", warm);
    return 0;
}

int parent(const BenchArguments& given, const BenchCopy& copy) {
    const auto& [folder, runs, platform] = given;
    std::vector<double> first, warm;
    for (int i = 0; i < runs; ++i) {
        const auto values = RunFreshChild({copy.folder()}, platform);
        if (values.contains("error"))
            return 1;
        for (const auto& [key, into] : {std::pair{"first", &first}, {"warm", &warm}}) {
            const std::vector<double> more = ChildFigures(values, key);
            into->insert(into->end(), more.begin(), more.end());
        }
    }
    const QByteArray window = "account window (" + platform.toUtf8() + ") ";
    PrintRuns(window + "first opening (fresh process), command to last paint", BarMs, first, 1);
    PrintRuns(window + "opening again, warm, command to last paint", BarMs, warm, 1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return BenchMain(argc, argv, child, parent);
}
