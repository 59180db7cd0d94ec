// bench_startup [data folder] [--runs N] [-platform offscreen|xcb]: the time
// from a process's start to its tray icon, for Wendrel's own start-up on a
// copy of the ten-year database and for an empty Qt program showing a tray
// icon. Every run is a fresh process; the medians are printed, and
// "measure, bar, figure" lines. The bar (100 ms) holds with a real tray:
// under -platform xcb on a display with a tray host; the offscreen platform
// shows no icon at all, so its figures carry no bar.
//
// The clock starts in this parent just before the child is started, so the
// figure includes fork, exec, loading the libraries and constructing the
// QApplication, as a user waiting for the icon sees it.

#include "BenchProcess.h"
#include "BenchProgram.h"

#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/AppWindows.h"
#include "core/Startup.h"
#include "core/State.h"
#include "platform/InstanceLock.h"
#include "platform/Shell.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* StartEnv = "WENDREL_BENCH_START_NS";
constexpr double BarMs = 100;

qint64 nsSinceStart(qint64 startNs) {
    return MonotonicNs() - startNs;
}

// The program's own windows, timed: the moment the tray icon is added is
// recorded, and the message loop is not entered.
class TimedWindows final : public AppWindows {
public:
    explicit TimedWindows(qint64 startNs) : m_startNs(startNs) {}
    void CreatePermanentWindows() override { m_real.CreatePermanentWindows(); }
    int ScreenWidth() const override { return m_real.ScreenWidth(); }
    int ScreenHeight() const override { return m_real.ScreenHeight(); }
    int TaskBarWindowWidth() const override { return m_real.TaskBarWindowWidth(); }
    void PlaceTaskBarWindow(int x, int y) override { m_real.PlaceTaskBarWindow(x, y); }
    void AddTrayIcon() override {
        m_real.AddTrayIcon();
        Report("tray_ns", double(nsSinceStart(m_startNs)));
        Report("tray_available", QSystemTrayIcon::isSystemTrayAvailable() ? 1.0 : 0.0);
    }
    void RemoveTrayIcon() override { m_real.RemoveTrayIcon(); }
    int RunMessageLoop() override {
        Report("loop_ns", double(nsSinceStart(m_startNs)));
        Report("logged_in", LoggedIn ? 1.0 : 0.0);
        return 0;
    }

private:
    qint64 m_startNs;
    ProgramWindows m_real;
};

// Wendrel's main() up to the message loop.
int wendrelChild(int argc, char** argv, qint64 startNs) {
    Report("main_ns", double(nsSinceStart(startNs)));
    WendrelApplication app(argc, argv);
    ReportingMessages messages;
    ProgramLayers layers(app, &messages);

    int code = 0;
    {
        TimedWindows windows(startNs);
        setAppWindows(&windows);
        code = RunProgram({QApplication::applicationFilePath()});
        setAppWindows(nullptr);
    }
    return code;
}

struct Series {
    QList<double> trayMs;
    QList<double> mainMs;
    QList<double> loopMs;
    double warmupTrayMs = 0;
};

void print(const char* name, const Series& s) {
    if (s.trayMs.isEmpty())
        return;
    const auto [low, high] = std::minmax_element(s.trayMs.begin(), s.trayMs.end());
    std::printf("%-34s %8.1f %8.1f %8.1f %8.1f %11.1f\n", name, Median(s.trayMs), *low, *high,
                s.warmupTrayMs, Median(s.mainMs));
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0 && qstrcmp(argv[2], "wendrel") == 0)
        return wendrelChild(argc, argv, qEnvironmentVariable(StartEnv).toLongLong());

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int runs = 15;
    QString folder;
    QString platformError;
    const QString platform = ChosenPlatform(args, &platformError);
    if (platform.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(platformError));
        return 2;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args.value(++i).toInt());
        else if (args[i] == "-platform")
            ++i;
        else if (args[i].startsWith('-')) {
            std::fprintf(stderr, "usage: bench_startup [data folder] [--runs N] "
                                 "[-platform offscreen|xcb]\n");
            return 2;
        } else
            folder = args[i];
    }

    {
        InstanceLock probe;
        if (probe.acquire() == InstanceLock::State::HeldByOther) {
            std::fprintf(stderr, "A Wendrel is running (%s): close it first.\n",
                         qPrintable(InstanceLock::lockFilePath()));
            return 1;
        }
    }
    QTemporaryDir temp;
    const QString home = temp.filePath(QStringLiteral("home"));
    QString error;
    if (!PrepareProgramFolder(folder, home, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString emptyQt =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_emptyqt"));

    Series wendrel;
    Series empty;
    bool trayAvailable = true;
    // One run of each first, uncounted, so both find the libraries in the
    // page cache; then the two alternate, so drift touches both alike.
    for (int run = 0; run <= runs; ++run) {
        for (Series* series : {&wendrel, &empty}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            env.insert(QStringLiteral("WENDREL_HOME"), home);
            const qint64 startNs = MonotonicNs();
            env.insert(QLatin1String(StartEnv), QString::number(startNs));
            const bool isWendrel = series == &wendrel;
            const auto values =
                isWendrel
                    ? RunChild(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--child"), QStringLiteral("wendrel")}, env, 30000)
                    : RunChild(emptyQt, {QStringLiteral("startup")}, env, 30000);
            const QString name = isWendrel ? QStringLiteral("Wendrel") : emptyQt;
            if (values.contains("error") || !values.contains("tray_ns")) {
                std::fprintf(stderr, "%s: %s\n%s\n", qPrintable(name),
                             qPrintable(values.value("error", "no tray icon")),
                             qPrintable(values.value("stderr")));
                return 1;
            }
            if (values.contains("message")) {
                std::fprintf(stderr, "%s showed a message box: %s\n", qPrintable(name),
                             qPrintable(values.value("message")));
                return 1;
            }
            if (isWendrel && values.value("logged_in") != "1.000") {
                std::fprintf(stderr, "Wendrel did not log its user on\n");
                return 1;
            }
            if (isWendrel && values.value("tray_available") != "1.000")
                trayAvailable = false;
            const double trayMs = values.value("tray_ns").toDouble() / 1e6;
            if (run == 0) {
                series->warmupTrayMs = trayMs;
                continue;
            }
            series->trayMs.append(trayMs);
            series->mainMs.append(values.value("main_ns").toDouble() / 1e6);
            if (values.contains("loop_ns"))
                series->loopMs.append(values.value("loop_ns").toDouble() / 1e6);
        }
    }

    std::printf("Start-up to the tray icon, %d fresh processes each (platform %s)\n", runs,
                qPrintable(platform));
    std::printf("Wendrel on a copy of %s; settings: %s\n",
                folder.isEmpty() ? "a generated ten-year database" : qPrintable(folder),
                PreparedSettingsNote);
    std::printf("(clock from just before the parent starts the child: fork, exec, loading "
                "and QApplication included)\n\n");
    std::printf("%-34s %8s %8s %8s %8s %11s\n", "ms", "median", "best", "worst", "1st run",
                "to main()");
    print("Wendrel: start-up to tray icon", wendrel);
    print("empty Qt program: tray icon shown", empty);
    std::printf("\nWendrel to the message loop (log-on done): median %.1f ms\n",
                Median(wendrel.loopMs));
    if (platform == "xcb" && !trayAvailable)
        std::printf("note: no system tray on the display: the icon was not docked\n");
    std::printf("\n");
    // With no tray to dock in, the figure is no bar's.
    const QString bar =
        platform == "xcb" && trayAvailable ? QString::number(BarMs) : QStringLiteral("-");
    const auto [low, high] = std::minmax_element(wendrel.trayMs.begin(), wendrel.trayMs.end());
    std::printf("start-up to tray icon (%s) ms, %s, %.1f\n", qPrintable(platform), qPrintable(bar),
                Median(wendrel.trayMs));
    std::printf("start-up to tray icon (%s) spread ms, %s, %.1f .. %.1f\n", qPrintable(platform),
                qPrintable(bar), *low, *high);
    std::printf("start-up to tray icon (%s) 1st run ms, -, %.1f\n", qPrintable(platform),
                wendrel.warmupTrayMs);
    std::printf("empty program tray icon (%s) ms, -, %.1f\n", qPrintable(platform),
                Median(empty.trayMs));
    return 0;
}
