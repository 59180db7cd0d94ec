// bench_startup [data folder] [--runs N] [-platform offscreen|xcb]: the time
// from a process's start to its tray icon, for Wendrel's own start-up on a
// copy of the ten-year database and for an empty Qt program showing a tray
// icon. Wendrel starts three ways: after an orderly exit (the close left its
// mark, so the open skips the full check of the file), after the database
// was copied into place (no mark: the full check) and after a crash (a run
// killed in its message loop left its journal: the full check). Every run
// is a fresh process; the medians are printed, and "measure, bar, figure"
// lines. The bar (100 ms) holds with a real tray: under -platform xcb on a
// display with a tray host; the offscreen platform shows no icon at all, so
// its figures carry no bar.
//
// The clock starts in this parent just before the child is started, so the
// figure includes fork, exec, loading the libraries and constructing the
// QApplication, as a user waiting for the icon sees it. The database's pages
// are in the page cache throughout (just copied, or read by the killed run),
// as after a kill; a start after a power cut reads them, and the libraries,
// from the disk, which is left out.

#include "BenchProcess.h"
#include "BenchProgram.h"

#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/AppWindows.h"
#include "core/Startup.h"
#include "core/State.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/Shell.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* StartEnv = "WENDREL_BENCH_START_NS";
constexpr double BarMs = 100;
constexpr int ChildTimeoutMs = 30000;

qint64 nsSinceStart(qint64 startNs) {
    return MonotonicNs() - startNs;
}

// The program's own windows, timed: the moment the tray icon is added is
// recorded, and the message loop is not entered, or (for a run to be
// killed in it) is.
class TimedWindows final : public AppWindows {
public:
    TimedWindows(qint64 startNs, bool stay) : m_startNs(startNs), m_stay(stay) {}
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
        if (!m_stay)
            return 0;
        // A run to be killed runs on until its session has written to the
        // journal, as a program killed in the middle of a session has.
        QTimer written;
        QObject::connect(&written, &QTimer::timeout, [&written] {
            const qint64 bytes = QFileInfo(DataFolder::databaseFile() + "-wal").size();
            if (SessionOpen && bytes > 0) {
                written.stop();
                Report("journal_bytes", double(bytes));
            }
        });
        written.start(20);
        return m_real.RunMessageLoop();
    }

private:
    qint64 m_startNs;
    bool m_stay;
    ProgramWindows m_real;
};

// Wendrel's main() up to the message loop, or on into it when stay is set.
int wendrelChild(int argc, char** argv, qint64 startNs, bool stay) {
    Report("main_ns", double(nsSinceStart(startNs)));
    WendrelApplication app(argc, argv);
    ReportingMessages messages;
    ProgramLayers layers(app, &messages);

    int code = 0;
    {
        TimedWindows windows(startNs, stay);
        setAppWindows(&windows);
        code = RunProgram({QApplication::applicationFilePath()});
        setAppWindows(nullptr);
    }
    return code;
}

// How the database was left before a start of Wendrel.
enum class Before { OrderlyExit, Copy, Crash };

struct Series {
    Series(const char* name, const char* rowName, Before before, QString home)
        : name(name), rowName(rowName), before(before), home(std::move(home)) {}
    const char* name;    // for the table
    const char* rowName; // for the "measure, bar, figure" lines
    Before before;
    QString home; // its data folder (Wendrel only)
    QList<double> trayMs;
    QList<double> mainMs;
    QList<double> loopMs;
    double warmupTrayMs = 0;
};

void print(const Series& s) {
    if (s.trayMs.isEmpty())
        return;
    const auto [low, high] = std::minmax_element(s.trayMs.begin(), s.trayMs.end());
    std::printf("%-36s %8.1f %8.1f %8.1f %8.1f %11.1f\n", s.name, Median(s.trayMs), *low, *high,
                s.warmupTrayMs, Median(s.mainMs));
}

QString databaseIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("wendrel.db"));
}

// The database and everything SQLite and the store keep beside it.
void removeDatabase(const QString& folder) {
    const QString database = databaseIn(folder);
    for (const char* suffix : {"", "-wal", "-shm", "-journal", "-clean"})
        QFile::remove(database + QLatin1String(suffix));
}

// A child's values checked as a normal unattended start of Wendrel: its
// tray icon, no message box, its user logged on. Empty when they hold.
QString startFault(const QMap<QString, QString>& values, bool isWendrel) {
    if (values.contains("error") || !values.contains("tray_ns"))
        return values.value("error", "no tray icon") + '\n' + values.value("stderr");
    if (values.contains("message"))
        return QStringLiteral("showed a message box: ") + values.value("message");
    if (isWendrel && values.value("logged_in") != "1.000")
        return QStringLiteral("did not log its user on");
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0 &&
        (qstrcmp(argv[2], "wendrel") == 0 || qstrcmp(argv[2], "wendrel-stay") == 0))
        return wendrelChild(argc, argv, qEnvironmentVariable(StartEnv).toLongLong(),
                            qstrcmp(argv[2], "wendrel-stay") == 0);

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
    // The readied database as its preparation left it, before any run
    // writes to it: the copy a user brings in, and the crashed runs' start.
    const QString readied = temp.filePath(QStringLiteral("readied.db"));
    const QString copiedHome = temp.filePath(QStringLiteral("copied"));
    const QString crashedHome = temp.filePath(QStringLiteral("crashed"));
    if (!QFile::copy(databaseIn(home), readied) || !QDir().mkpath(copiedHome) ||
        !QDir().mkpath(crashedHome) || !QFile::copy(readied, databaseIn(crashedHome))) {
        std::fprintf(stderr, "cannot copy the readied database in %s\n", qPrintable(temp.path()));
        return 1;
    }
    const QString emptyQt =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_emptyqt"));

    Series orderly{"Wendrel after an orderly exit", "after an orderly exit", Before::OrderlyExit,
                   home};
    Series empty{"empty Qt program: tray icon shown", nullptr, Before::OrderlyExit, QString()};
    Series copied{"Wendrel after a copied database", "after a copied database", Before::Copy,
                  copiedHome};
    Series crashed{"Wendrel after a crash", "after a crash", Before::Crash, crashedHome};
    QList<double> walBytes;
    bool trayAvailable = true;

    const auto environment = [&](const QString& dataFolder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("WENDREL_HOME"), dataFolder);
        return env;
    };
    const QString self = QCoreApplication::applicationFilePath();
    // Leaves the crashed series' database as a killed run does: the program
    // started, logged its user on, opened a session and wrote it, and ended
    // with no close at all.
    const auto crash = [&]() -> QString {
        QProcessEnvironment env = environment(crashedHome);
        env.insert(QLatin1String(StartEnv), QString::number(MonotonicNs()));
        // The loopback interface for its line: always up, so a session opens.
        env.insert(QStringLiteral("WENDREL_LINES"), QStringLiteral("lo"));
        const auto values =
            RunChildUntilKilled(self, {QStringLiteral("--child"), QStringLiteral("wendrel-stay")},
                                env, "journal_bytes", ChildTimeoutMs);
        if (const QString fault = startFault(values, true); !fault.isEmpty())
            return QStringLiteral("the run to be killed (a session on the line lo, which must be "
                                  "up) ") +
                   fault;
        const QString database = databaseIn(crashedHome);
        if (!QFileInfo::exists(database + "-wal") || !QFileInfo::exists(database + "-shm"))
            return QStringLiteral("the killed run left no journal beside %1").arg(database);
        if (QFileInfo::exists(database + "-clean"))
            return QStringLiteral("the killed run left the mark of an orderly close");
        walBytes.append(double(QFileInfo(database + "-wal").size()));
        // The tray host drops the killed run's icon before the next start,
        // as it has long done by the time a user starts the program again.
        QThread::msleep(200);
        return QString();
    };
    // A fresh copy of the readied database, with no mark, in place of the
    // last one.
    const auto copy = [&]() -> QString {
        removeDatabase(copiedHome);
        if (!QFile::copy(readied, databaseIn(copiedHome)))
            return QStringLiteral("cannot copy the database into %1").arg(copiedHome);
        return QString();
    };

    // One run of each first, uncounted, so all find the libraries in the
    // page cache (Wendrel's after an orderly exit is the very first process,
    // its libraries as cold as the run finds them); then they alternate, so
    // drift touches all alike. Every copied and crashed run, the uncounted
    // one too, is readied afresh, so each counted run pays the full check.
    for (int run = 0; run <= runs; ++run) {
        for (Series* series : {&orderly, &empty, &copied, &crashed}) {
            const bool isWendrel = series != &empty;
            const QString ready = series->before == Before::Copy    ? copy()
                                  : series->before == Before::Crash ? crash()
                                                                    : QString();
            if (!ready.isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", series->name, qPrintable(ready));
                return 1;
            }
            QProcessEnvironment env = environment(isWendrel ? series->home : home);
            const qint64 startNs = MonotonicNs();
            env.insert(QLatin1String(StartEnv), QString::number(startNs));
            const auto values =
                isWendrel ? RunChild(self, {QStringLiteral("--child"), QStringLiteral("wendrel")},
                                     env, ChildTimeoutMs)
                          : RunChild(emptyQt, {QStringLiteral("startup")}, env, ChildTimeoutMs);
            if (const QString fault = startFault(values, isWendrel); !fault.isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", series->name, qPrintable(fault));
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
                "and QApplication included;\n the database's pages in the page cache, as after "
                "a kill; 1st run: each one's uncounted first,\n only Wendrel's after an orderly "
                "exit the run's first process)\n\n");
    std::printf("%-36s %8s %8s %8s %8s %11s\n", "ms", "median", "best", "worst", "1st run",
                "to main()");
    for (const Series* series : {&orderly, &copied, &crashed, &empty})
        print(*series);
    // No comma before a figure: bench/run-all would take the line for one.
    std::printf("\nWendrel to the message loop (log-on done), median ms: %.1f after an orderly "
                "exit; %.1f after a copied database; %.1f after a crash\n",
                Median(orderly.loopMs), Median(copied.loopMs), Median(crashed.loopMs));
    const auto [walLow, walHigh] = std::minmax_element(walBytes.begin(), walBytes.end());
    std::printf("the killed runs left a journal of %.0f .. %.0f bytes\n", *walLow, *walHigh);
    if (platform == "xcb" && !trayAvailable)
        std::printf("note: no system tray on the display: the icon was not docked\n");
    std::printf("\n");
    // With no tray to dock in, the figure is no bar's.
    const QString bar =
        platform == "xcb" && trayAvailable ? QString::number(BarMs) : QStringLiteral("-");
    for (const Series* series : {&orderly, &copied, &crashed}) {
        const auto [low, high] = std::minmax_element(series->trayMs.begin(), series->trayMs.end());
        std::printf("start-up to tray icon %s (%s) ms, %s, %.1f\n", series->rowName,
                    qPrintable(platform), qPrintable(bar), Median(series->trayMs));
        std::printf("start-up to tray icon %s (%s) spread ms, %s, %.1f .. %.1f\n", series->rowName,
                    qPrintable(platform), qPrintable(bar), *low, *high);
    }
    std::printf("start-up to tray icon %s (%s) 1st run ms, -, %.1f\n", orderly.rowName,
                qPrintable(platform), orderly.warmupTrayMs);
    std::printf("empty program tray icon (%s) ms, -, %.1f\n", qPrintable(platform),
                Median(empty.trayMs));
    return 0;
}
