/*
 * Builds a private X desktop from child processes: Xvfb first, then openbox, then trayer when
 * asked, each made to die with this process. The constructor stops at the first failing step and
 * leaves the reason in m_error, which started() reads. Processes already launched stay in
 * m_processes, and the destructor stops them. environment() points tools at the chosen display.
 * run() and search() use it to drive xprop and xdotool, which also serve as readiness probes
 * through waitFor().
 */
#include "Desktop.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// One external program the desktop needs and the package that has it; trayOnly ones count only for
// WithTray.
struct Tool {
    const char* name;
    const char* package;
    bool trayOnly;
};

constexpr Tool tools[] = {
    {"Xvfb", "xvfb", false},       {"openbox", "openbox", false}, {"xdotool", "xdotool", false},
    {"xprop", "x11-utils", false}, {"trayer", "trayer", true},
};

// Whatever becomes of this process, its desktop goes with it.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

QString Desktop::missingTools(Parts parts) {
    QStringList missing;
    // Example: with only trayer missing, WindowManagerOnly gives an empty string and WithTray
    // gives "needs trayer (package trayer)".
    for (const Tool& tool : tools)
        if ((!tool.trayOnly || parts == WithTray) &&
            QStandardPaths::findExecutable(QLatin1String(tool.name)).isEmpty())
            missing << QStringLiteral("%1 (package %2)").arg(tool.name, tool.package);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("needs ") + missing.join(QStringLiteral(", "));
}

Desktop::Desktop(Parts parts) {
    if (const QString missing = missingTools(parts); !missing.isEmpty()) {
        m_error = missing;
        return;
    }
    // Order matters: the later tools take DISPLAY from m_display, which only startXvfb sets.
    if (!startXvfb())
        return;
    if (!startDetached(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
        return;
    // The window manager announces itself on the root window.
    if (!waitFor(
            [this] {
                // The manager counts as up only once the output contains "window id"; until then
                // the property is absent.
                return run(QStringLiteral("xprop"),
                           {"-root", "-notype", "_NET_SUPPORTING_WM_CHECK"})
                    .contains(QLatin1String("window id"));
            },
            10'000)) {
        m_error = QStringLiteral("openbox did not come up on %1").arg(m_display);
        return;
    }
    if (parts != WithTray)
        return;
    if (!startDetached(QStringLiteral("trayer"), {"--edge", "bottom", "--align", "right",
                                                  "--widthtype", "request", "--height", "24"}))
        return;
    // xdotool finds an id by class name only once trayer's window exists.
    if (!waitFor([this] { return !search({"--classname", "trayer"}).isEmpty(); }, 10'000)) {
        m_error = QStringLiteral("trayer did not come up on %1").arg(m_display);
        return;
    }
    // The tray's selection is taken just after its window appears.
    QThread::msleep(500);
}

Desktop::~Desktop() {
    // The tray host and the window manager first, the X server last.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        // Processes that ended or never started are skipped; the others get SIGTERM, then SIGKILL
        // after three seconds.
        QProcess& process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

bool Desktop::startXvfb() {
    auto xvfb = std::make_unique<QProcess>();
    xvfb->setChildProcessModifier(dieWithParent);
    // Only stderr is discarded; stdout stays a pipe because the display number is read from it.
    xvfb->setStandardErrorFile(QProcess::nullDevice());
    // The server picks a free display and writes its number on stdout.
    xvfb->start(QStringLiteral("Xvfb"),
                {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    if (!xvfb->waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + xvfb->errorString();
        return false;
    }
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    // Reads until a full line has come, Xvfb stops writing, or 10 s pass in all. Example: after 3
    // s with "99" and no newline, the next wait gets at most 7000 ms.
    while (!number.contains('\n') && waited.elapsed() < 10'000 &&
           xvfb->waitForReadyRead(int(10'000 - waited.elapsed())))
        number += xvfb->readAllStandardOutput();
    // Kept before the number is checked, so the destructor stops Xvfb even when no number came.
    m_processes.push_back(std::move(xvfb));
    bool ok = false;
    // Example: "5\n" trims to "5" and gives the display ":5".
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    m_display = QStringLiteral(":%1").arg(display);
    return true;
}

bool Desktop::startDetached(const QString& tool, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier(dieWithParent);
    // environment() reads m_display, so this works only after startXvfb.
    process->setProcessEnvironment(environment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(tool, arguments);
    const bool started = process->waitForStarted(5000);
    if (!started)
        m_error = tool + QStringLiteral(" did not start: ") + process->errorString();
    // Kept even when it did not start; the destructor skips it as not running.
    m_processes.push_back(std::move(process));
    return started;
}

// Polls every 50 ms and tries once more at the end, so a condition met right at the limit still
// counts; time spent inside ready() is not counted.
bool Desktop::waitFor(const std::function<bool()>& ready, int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (ready())
            return true;
        QThread::msleep(50);
    }
    return ready();
}

// With WAYLAND_DISPLAY and XAUTHORITY removed, a child is left with only this Xvfb, which was
// started without an auth file.
QProcessEnvironment Desktop::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DISPLAY"), m_display);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.remove(QStringLiteral("XAUTHORITY"));
    return base;
}

QString Desktop::run(const QString& tool, const QStringList& arguments, bool* ok) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(tool, arguments);
    // A tool that hangs for ten seconds is killed and ok turns false, but whatever it printed is
    // still returned.
    const bool finished = process.waitForFinished(10'000);
    if (!finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QStringList Desktop::search(const QStringList& arguments) const {
    bool ok = false;
    const QString found = run(QStringLiteral("xdotool"), QStringList{"search"} + arguments, &ok);
    // One id per line; an empty list when xdotool fails or finds nothing.
    return ok ? found.split('\n', Qt::SkipEmptyParts) : QStringList();
}
