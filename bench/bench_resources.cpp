// bench_resources [data folder] [--warmup S] [--window S] [--idle-window S]
//                 [--instructions-window S] [--no-instructions] [--short]
//                 [-platform offscreen|xcb]
// Resident memory, CPU and instructions of Wendrel's own windows on a copy of
// the benchmark database, against empty Qt programs, all in one run. Each
// figure comes from its own child process, each Wendrel run at the same time
// as the programs it is compared with:
//   Wendrel, session open: the kernel's line polled as the program polls
//     it, with the loopback interface for its line ($WENDREL_LINES=lo), up
//     and running, so the tick opens a session and the floating window
//     shows; measured once both hold and the warm-up has passed;
//   Wendrel, no session: the kernel's own lines, with no connection;
//   empty tray + label: a tray icon and one label redrawn at 2 Hz, the
//     floating window's rate (bench_emptyqt tray-label);
//   empty tray: a tray icon alone (bench_emptyqt tray);
//   empty widgets: one hidden QWidget (bench_emptyqt widget).
// CPU is user + system time over the window (getrusage); wake-ups are the
// voluntary context switches of all the process's threads; RSS is VmRSS at
// the window's end. The two idle programs (Wendrel with no session and the
// empty tray) are measured over a longer window, and given as CPU time and
// wake-ups a minute. Instructions are counted by callgrind (user space, all
// threads), Wendrel with a session and the empty tray + label run under it
// side by side over the same window (a minute unless told). Prints a table
// and "measure, bar, figure" lines.

#include "BenchProcess.h"
#include "BenchProgram.h"

#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/AppWindows.h"
#include "core/Startup.h"
#include "core/State.h"
#include "monitor/TaskBarWindow.h"
#include "platform/InstanceLock.h"
#include "platform/Shell.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <net/if.h>
#include <span>
#include <unistd.h>

namespace {

bool floatingWindowShown() {
    return TaskBarWindowForm && TaskBarWindowForm->isVisible();
}

// The interface the session run takes for its line: always there, and up
// and running wherever anything runs.
const char* const LineInterface = "lo";

// Why the line interface would not give a session; empty when it will.
QString lineInterfaceProblem() {
    const QString folder = QStringLiteral("/sys/class/net/%1/").arg(LineInterface);
    QFile flags(folder + "flags");
    QFile operstate(folder + "operstate");
    if (!flags.open(QIODevice::ReadOnly) || !operstate.open(QIODevice::ReadOnly))
        return QStringLiteral("no interface %1 here").arg(LineInterface);
    const uint value = QString::fromLatin1(flags.readAll().trimmed()).toUInt(nullptr, 0);
    const QByteArray state = operstate.readAll().trimmed();
    if (!(value & IFF_UP) || (state != "up" && state != "unknown"))
        return QStringLiteral("the interface %1 is down: ip link set %1 up").arg(LineInterface);
    return {};
}

// Wendrel's main() with its real windows, measured from inside its loop.
// The line is the kernel's, as the program has it: which interfaces are
// lines comes from $WENDREL_LINES.
int wendrelChild(int argc, char** argv, bool withLine, int warmupMs, int windowMs) {
    WendrelApplication app(argc, argv);
    ReportingMessages messages;
    ProgramLayers layers(app, &messages);

    WindowMeasurement measurement(
        warmupMs, windowMs,
        [withLine] { return LoggedIn && (!withLine || (SessionOpen && floatingWindowShown())); },
        [](bool ok) {
            Report("session_open", SessionOpen ? 1.0 : 0.0);
            Report("floating_shown", floatingWindowShown() ? 1.0 : 0.0);
            Report("session_seconds", double(SessionSeconds));
            Report("tray_available", QSystemTrayIcon::isSystemTrayAvailable() ? 1.0 : 0.0);
            // A box left open (a log-in box, say) runs a loop of its own that
            // exit() would only end.
            if (!ok)
                _exit(1);
            QCoreApplication::exit(0);
        });
    measurement.start();

    int code = 0;
    {
        ProgramWindows windows;
        setAppWindows(&windows);
        code = RunProgram({QApplication::applicationFilePath()});
        setAppWindows(nullptr);
    }
    return code;
}

struct Row {
    const char* name;
    QMap<QString, QString> values;
    double cpuPercent() const {
        return 100.0 * values.value("cpu_ns").toDouble() /
               std::max(1.0, values.value("wall_ns").toDouble());
    }
    double cpuMs() const { return values.value("cpu_ns").toDouble() / 1e6; }
    double minutes() const { return std::max(1e-9, values.value("wall_ns").toDouble() / 60e9); }
    double wakeupsPerSecond() const { return values.value("switches").toDouble() / minutes() / 60; }
    double cpuMsPerMinute() const { return cpuMs() / minutes(); }
    double wakeupsPerMinute() const { return values.value("switches").toDouble() / minutes(); }
    double rssMb() const { return values.value("rss_kb").toDouble() / 1024; }
    double peakRssMb() const { return values.value("peak_rss_kb").toDouble() / 1024; }
};

// One "measure, bar, figure" line, the platform named in the measure.
void printLine(const QString& measure, const QString& platform, double bar, double figure,
               int decimals) {
    std::printf("%s (%s), %s, %s\n", qPrintable(measure), qPrintable(platform),
                qPrintable(QString::number(bar, 'f', decimals)),
                qPrintable(QString::number(figure, 'f', decimals)));
}

// Instructions a minute of a child's window, from its callgrind dump.
double instructionsPerMinute(const QMap<QString, QString>& values, const QString& outFile) {
    const double count = CallgrindWindowInstructions(outFile);
    const double minutes = values.value("wall_ns").toDouble() / 60e9;
    return count < 0 || minutes <= 0 ? -1 : count / minutes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        const bool withLine = qstrcmp(argv[2], "session") == 0;
        return wendrelChild(argc, argv, withLine, atoi(argv[3]), atoi(argv[4]));
    }

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString prepareOnly;
    double warmupS = 5;
    double windowS = 20;
    double idleWindowS = 60;
    double instructionsWindowS = 60;
    bool instructions = true;
    QString folder;
    QString platformError;
    const QString platform = ChosenPlatform(args, &platformError);
    if (platform.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(platformError));
        return 2;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--warmup")
            warmupS = std::max(0.0, args.value(++i).toDouble());
        else if (args[i] == "--window")
            windowS = std::max(1.0, args.value(++i).toDouble());
        else if (args[i] == "--idle-window")
            idleWindowS = std::max(1.0, args.value(++i).toDouble());
        else if (args[i] == "--instructions-window")
            instructionsWindowS = std::max(1.0, args.value(++i).toDouble());
        else if (args[i] == "--no-instructions")
            instructions = false;
        else if (args[i] == "--prepare-only")
            prepareOnly = args.value(++i);
        else if (args[i] == "--short") {
            warmupS = 2;
            windowS = 5;
            idleWindowS = 15;
            instructionsWindowS = 15;
        } else if (args[i] == "-platform")
            ++i;
        else if (args[i].startsWith('-')) {
            std::fprintf(
                stderr, "usage: bench_resources [data folder] [--warmup S] [--window S] "
                        "[--idle-window S] [--instructions-window S] [--no-instructions] [--short] "
                        "[-platform offscreen|xcb] [--prepare-only DIR]\n");
            return 2;
        } else
            folder = args[i];
    }

    // For profiling a child by hand: the prepared copy and the command lines.
    if (!prepareOnly.isEmpty()) {
        QString error;
        if (!PrepareProgramFolder(folder, prepareOnly, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("WENDREL_HOME=%s WENDREL_LINES=%s QT_QPA_PLATFORM=offscreen %s --child "
                    "session|idle <warm-up ms> <window ms>\n",
                    qPrintable(prepareOnly), LineInterface,
                    qPrintable(QCoreApplication::applicationFilePath()));
        return 0;
    }
    if (const QString problem = lineInterfaceProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "The session run needs a line that is up: %s\n", qPrintable(problem));
        return 1;
    }
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (instructions && valgrind.isEmpty()) {
        std::fprintf(stderr, "valgrind is missing: it counts the instructions (or give "
                             "--no-instructions)\n");
        return 1;
    }
    {
        InstanceLock probe;
        if (probe.acquire() == InstanceLock::State::HeldByOther) {
            std::fprintf(stderr, "A Wendrel is running (%s): close it first.\n",
                         qPrintable(InstanceLock::lockFilePath()));
            return 1;
        }
    }
    // One copy per Wendrel run, so the idle run does not find the session
    // the other left.
    QTemporaryDir temp;
    const QString sessionHome = temp.filePath(QStringLiteral("session"));
    const QString idleHome = temp.filePath(QStringLiteral("idle"));
    QString error;
    if (!PrepareProgramFolder(folder, sessionHome, &error) ||
        !QFile::copy(QDir(sessionHome).filePath(QStringLiteral("wendrel.db")),
                     (QDir().mkpath(idleHome), QDir(idleHome).filePath("wendrel.db")))) {
        std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? "copy failed" : error));
        return 1;
    }

    const QString warmupMs = QString::number(qRound(warmupS * 1000));
    const QString windowMs = QString::number(qRound(windowS * 1000));
    const QString idleWindowMs = QString::number(qRound(idleWindowS * 1000));
    const QString instructionsWindowMs = QString::number(qRound(instructionsWindowS * 1000));
    const QString self = QCoreApplication::applicationFilePath();
    const QString emptyQt =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_emptyqt"));
    const int timeoutMs = int((warmupS + std::max(windowS, idleWindowS)) * 1000) + 60000;
    // Under callgrind start-up is some fifty times slower: both windows
    // start this long after the children, or as soon as both are ready.
    const double instructionsStartS = warmupS + 30;
    const int instructionsTimeoutMs =
        int((instructionsStartS + instructionsWindowS) * 1000) + 300000;
    const QString sessionCounts = temp.filePath(QStringLiteral("session.callgrind"));
    const QString labelCounts = temp.filePath(QStringLiteral("label.callgrind"));
    const auto underCallgrind = [&valgrind](const QString& outFile, QStringList command) {
        return QStringList{valgrind, QStringLiteral("--tool=callgrind"), QStringLiteral("-q"),
                           QStringLiteral("--callgrind-out-file=") + outFile} +
               command;
    };

    Row rows[] = {
        {"Wendrel, session open", {}},
        {"Wendrel, no session", {}},
        {"empty tray + label 2 Hz", {}},
        {"empty tray", {}},
        {"empty widgets (hidden)", {}},
        {"Wendrel, session open (callgrind)", {}},
        {"empty tray + label 2 Hz (callgrind)", {}},
    };
    const QStringList commands[] = {
        {self, "--child", "session", warmupMs, windowMs},
        {self, "--child", "idle", warmupMs, idleWindowMs},
        {emptyQt, "tray-label", warmupMs, windowMs},
        {emptyQt, "tray", warmupMs, idleWindowMs},
        {emptyQt, "widget", warmupMs, windowMs},
        underCallgrind(sessionCounts, {self, "--child", "session", warmupMs, instructionsWindowMs}),
        underCallgrind(labelCounts, {emptyQt, "tray-label", warmupMs, instructionsWindowMs}),
    };
    // No comma before a number: bench/run-all would take the line for a figure.
    std::printf("Measuring 5 processes (platform %s): %.0f s warm-up and a %.0f s window "
                "each; %.0f s for the idle ones...\n",
                qPrintable(platform), warmupS, windowS, idleWindowS);
    if (instructions)
        std::printf("and 2 under callgrind, over the same %.0f s window\n", instructionsWindowS);
    std::fflush(stdout);
    // Each Wendrel at the same time as its peers, so that the machine's
    // drift touches them alike; one Wendrel at a time (it runs once, and
    // the session runs need a copy each).
    QList<QList<int>> together = {{0, 2, 4}, {1, 3}};
    if (instructions)
        together.append({5, 6});
    for (const QList<int>& group : together) {
        const bool counted = group.contains(5);
        if (counted) {
            // A fresh copy: the first session run left its session closed
            // in it, as a real program's would be.
            QFile::remove(QDir(sessionHome).filePath(QStringLiteral("wendrel.db")));
            if (!PrepareProgramFolder(folder, sessionHome, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
        const QString windowAt = QString::number(MonotonicNs() + qint64(instructionsStartS * 1e9));
        QList<ChildCommand> started;
        for (const int i : group) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            env.insert(QStringLiteral("WENDREL_HOME"), i == 1 ? idleHome : sessionHome);
            if (i == 0 || i == 5)
                env.insert(QStringLiteral("WENDREL_LINES"), QString::fromLatin1(LineInterface));
            if (counted)
                env.insert(QString::fromLatin1(WindowAtVariable), windowAt);
            QStringList arguments = commands[i];
            const QString program = arguments.takeFirst();
            started.append({program, arguments, env});
        }
        const QList<QMap<QString, QString>> results =
            RunChildren(started, counted ? instructionsTimeoutMs : timeoutMs);
        for (qsizetype k = 0; k < group.size(); ++k) {
            const int i = group[k];
            rows[i].values = results[k];
            const auto& values = rows[i].values;
            if (values.contains("error") || !values.contains("cpu_ns")) {
                std::fprintf(stderr, "%s: %s\n%s\n", rows[i].name,
                             qPrintable(values.value("error", "no figures")),
                             qPrintable(values.value("stderr")));
                return 1;
            }
            if (values.contains("message"))
                std::printf("note: %s showed a message box: %s\n", rows[i].name,
                            qPrintable(values.value("message")));
        }
    }
    if (platform == "xcb" && rows[0].values.value("tray_available") != "1.000")
        std::printf("note: no system tray on the display: the icon was not docked\n");
    if (rows[1].values.value("session_open") != "0.000")
        std::printf("note: the kernel line has a connection: the no-session run opened one\n");

    std::printf("\nWendrel on a copy of %s; settings: %s\n",
                folder.isEmpty() ? "a generated ten-year database" : qPrintable(folder),
                PreparedSettingsNote);
    std::printf("session open after %.0f ms; %s s old at the window's end; floating window "
                "shown: %s\n\n",
                rows[0].values.value("ready_ms").toDouble(),
                qPrintable(QString::number(rows[0].values.value("session_seconds").toDouble())),
                rows[0].values.value("floating_shown") == "1.000" ? "yes" : "no");
    std::printf("%-26s %8s %9s %10s %10s %10s %8s %9s\n", "", "CPU %", "CPU ms", "CPU ms/min",
                "wake-ups/s", "wake-ups/min", "RSS MB", "peak MB");
    for (const Row& row : std::span(rows).first(5))
        std::printf("%-26s %8.3f %9.1f %10.1f %10.1f %12.0f %8.1f %9.1f\n", row.name,
                    row.cpuPercent(), row.cpuMs(), row.cpuMsPerMinute(), row.wakeupsPerSecond(),
                    row.wakeupsPerMinute(), row.rssMb(), row.peakRssMb());
    std::printf("\n");
    // Ratios where a peer does the same work; with no session the bar is the
    // empty tray program's own floor, in absolute figures.
    printLine("RSS session open / empty widgets", platform, 1.4, rows[0].rssMb() / rows[4].rssMb(),
              2);
    printLine("CPU session open / empty tray + label 2 Hz", platform, 1.5,
              rows[0].cpuMs() / std::max(1e-6, rows[2].cpuMs()), 2);
    printLine("CPU no session ms/min", platform, rows[3].cpuMsPerMinute(), rows[1].cpuMsPerMinute(),
              1);
    printLine("wake-ups no session /min", platform, rows[3].wakeupsPerMinute(),
              rows[1].wakeupsPerMinute(), 0);
    if (instructions) {
        const double session = instructionsPerMinute(rows[5].values, sessionCounts);
        const double label = instructionsPerMinute(rows[6].values, labelCounts);
        if (session <= 0 || label <= 0) {
            std::fprintf(stderr, "No instruction counts in the callgrind dumps\n");
            return 1;
        }
        const double apartS = std::abs(rows[5].values.value("window_start_ns").toDouble() -
                                       rows[6].values.value("window_start_ns").toDouble()) /
                              1e9;
        if (apartS > 1)
            std::printf("note: the callgrind windows started %.1f s apart\n", apartS);
        printLine("instructions session open / empty tray + label 2 Hz", platform, 1.3,
                  session / label, 2);
        std::printf("instructions session open M/min (%s), -, %.2f\n", qPrintable(platform),
                    session / 1e6);
        std::printf("instructions empty tray + label 2 Hz M/min (%s), -, %.2f\n",
                    qPrintable(platform), label / 1e6);
    }
    std::printf("RSS session open MB (%s), -, %.1f\n", qPrintable(platform), rows[0].rssMb());
    std::printf("CPU session open ms/min (%s), -, %.1f\n", qPrintable(platform),
                rows[0].cpuMsPerMinute());
    return 0;
}
