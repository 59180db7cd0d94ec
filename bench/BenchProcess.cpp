/*
 * Measures a process from inside and runs children from outside. A child reads its own CPU time,
 * wake-ups and memory from getrusage and /proc. WindowMeasurement drives a chain of single-shot
 * timers on the event loop (start, repeated checkReady, begin, end), reporting each figure as a
 * flushed "key=value" line. The parent starts children with QProcess, turns their standard output
 * into a map through readValues, and adds "error" and "stderr" entries. RunChild is RunChildren
 * with one command. RunChildUntilKilled reads output as it arrives and kills the child once a
 * given key appears. ChosenPlatform, CallgrindWindowInstructions and Median serve the parent.
 */
#include "BenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <valgrind/callgrind.h>
#include <vector>

const char* const WindowAtVariable = "WENDREL_BENCH_WINDOW_AT_NS";

qint64 MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened to 64 bits before being scaled to nanoseconds.
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

// The number of a "Name:  value [kB]" line of a status file; field is
// matched at a line's start.
qint64 statusKb(const QByteArray& status, const char* field) {
    const QByteArray key(field);
    qsizetype from = key.size();
    // A match must start the text or follow a newline, so a field name in the middle of a line is
    // not taken. For example, in "Name:\tx\nVmRSS:\t 1234 kB" the newline is at 7, so from = 6 + 7
    // + 1 = 14, just past "VmRSS:".
    if (!status.startsWith(key)) {
        const qsizetype at = status.indexOf('\n' + key);
        // A missing field reads as 0.
        if (at < 0)
            return 0;
        from += at + 1;
    }
    const qsizetype end = status.indexOf('\n', from);
    // When there is no newline, the value runs to the end of the text.
    QByteArray value = status.mid(from, end < 0 ? -1 : end - from);
    value = value.trimmed();
    // " 1234 kB" becomes "1234". Lines with no unit, such as the switch counts, parse as they are.
    if (value.endsWith(" kB"))
        value.chop(3);
    return value.trimmed().toLongLong();
}

qint64 timevalNs(const timeval& tv) {
    return qint64(tv.tv_sec) * 1'000'000'000 + qint64(tv.tv_usec) * 1000;
}

// The sum of voluntary_ctxt_switches over the threads living now: each is
// a sleep ended by a wake-up. Involuntary switches are preemptions, not
// wake-ups, and are left out.
qint64 voluntarySwitches() {
    qint64 sum = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/status")));
        // A thread that ended after the listing has no readable file and is skipped.
        if (file.open(QIODevice::ReadOnly))
            sum += statusKb(file.readAll(), "voluntary_ctxt_switches:");
    }
    return sum;
}

} // namespace

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    rusage usage{};
    // When getrusage fails, cpuNs stays 0.
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        figures.cpuNs = timevalNs(usage.ru_utime) + timevalNs(usage.ru_stime);
    }
    figures.switches = voluntarySwitches();
    QFile file(QStringLiteral("/proc/self/status"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray status = file.readAll();
        figures.rssKb = statusKb(status, "VmRSS:");
        figures.peakRssKb = statusKb(status, "VmHWM:");
    }
    return figures;
}

void Report(const char* key, const QString& value) {
    QString flat = value;
    // Line breaks are flattened, because the parent splits the output on '\n' and one value must
    // stay on one line.
    flat.replace('\r', ' ').replace('\n', ' ');
    std::printf("%s=%s\n", key, qPrintable(flat));
    std::fflush(stdout);
}

void Report(const char* key, double value) {
    // Three decimals.
    Report(key, QString::number(value, 'f', 3));
}

WindowMeasurement::WindowMeasurement(int warmupMs, int windowMs, std::function<bool()> ready,
                                     std::function<void(bool)> finished, int readyTimeoutMs)
    : m_warmupMs(warmupMs), m_windowMs(windowMs),
      m_readyTimeoutMs(RUNNING_ON_VALGRIND ? readyTimeoutMs * 10 : readyTimeoutMs),
      m_ready(std::move(ready)), m_finished(std::move(finished)) {}

void WindowMeasurement::start() {
    m_waitStartNs = MonotonicNs();
    // With 0 ms, the first check runs once the event loop runs, not inside start().
    QTimer::singleShot(0, this, &WindowMeasurement::checkReady);
}

void WindowMeasurement::checkReady() {
    if (m_ready()) {
        const qint64 nowNs = MonotonicNs();
        Report("ready_ms", (nowNs - m_waitStartNs) / 1e6);
        // An unset or unparsable stamp reads as 0, which makes the difference negative, so
        // warmupMs wins. A stamp 1500 ms ahead with a 1000 ms warm-up waits 1500 ms.
        const qint64 atNs = qEnvironmentVariable(WindowAtVariable).toLongLong();
        const qint64 waitMs = std::max<qint64>(m_warmupMs, (atNs - nowNs) / 1'000'000);
        QTimer::singleShot(std::chrono::milliseconds(waitMs), Qt::PreciseTimer, this,
                           &WindowMeasurement::begin);
        return;
    }
    // Readiness is checked before the timeout, so a ready() that holds on the last poll still
    // counts.
    if (MonotonicNs() - m_waitStartNs > qint64(m_readyTimeoutMs) * 1'000'000) {
        Report("error", QStringLiteral("not ready within %1 ms").arg(m_readyTimeoutMs));
        m_finished(false);
        return;
    }
    QTimer::singleShot(50, this, &WindowMeasurement::checkReady);
}

void WindowMeasurement::begin() {
    // The counts are zeroed just before the window, so the "window" dump holds the window alone.
    // Outside valgrind the macro does nothing.
    CALLGRIND_ZERO_STATS;
    m_start = ReadProcessFigures();
    m_startNs = MonotonicNs();
    // The parent can line up the windows of children started together by this stamp.
    Report("window_start_ns", double(m_startNs));
    // A precise timer: the window's length must not drift by the coarse
    // timer's 5 % slack.
    QTimer::singleShot(m_windowMs, Qt::PreciseTimer, this, &WindowMeasurement::end);
}

void WindowMeasurement::end() {
    // Wall time is taken before the dump and the /proc reads, so their cost stays out of it.
    const qint64 wallNs = MonotonicNs() - m_startNs;
    CALLGRIND_DUMP_STATS_AT("window");
    const ProcessFigures now = ReadProcessFigures();
    // CPU time and switches are differences over the window, while both RSS figures are the values
    // at its end.
    Report("cpu_ns", double(now.cpuNs - m_start.cpuNs));
    Report("wall_ns", double(wallNs));
    Report("switches", double(now.switches - m_start.switches));
    Report("rss_kb", double(now.rssKb));
    Report("peak_rss_kb", double(now.peakRssKb));
    m_finished(true);
}

namespace {

// The "key=value" lines of a child's output into values.
void readValues(const QByteArray& output, QMap<QString, QString>& values) {
    // Local 8-bit decoding matches qPrintable, which the child prints with.
    const QStringList lines = QString::fromLocal8Bit(output).split('\n');
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf('=');
        // Lines with no '=' or starting with '=' are skipped. A value may itself hold '=', since
        // only the first one splits.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        // Message boxes are collected, not overwritten.
        if (key == "message" && values.contains(key))
            values[key] += " | " + value;
        else
            values[key] = value;
    }
}

// Whether output holds a whole line "key=...".
bool hasLine(const QByteArray& output, const char* key) {
    const QByteArray start = QByteArray(key) + '=';
    // Matching at the start of the text or after a newline keeps "ready" from matching a line
    // "not_ready=".
    qsizetype at = output.startsWith(start) ? 0 : output.indexOf('\n' + start);
    if (at < 0)
        return false;
    // Only a line ended by a newline counts, so a line still arriving is not taken.
    return output.indexOf('\n', at + 1) >= 0;
}

} // namespace

QList<QMap<QString, QString>> RunChildren(const QList<ChildCommand>& commands, int timeoutMs) {
    // Results are sized up front, so each child's values sit at its command's index.
    QList<QMap<QString, QString>> results(commands.size());
    std::vector<std::unique_ptr<QProcess>> children;
    for (const ChildCommand& command : commands) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->setProcessEnvironment(command.environment);
        // All children are started before any wait, so they run at the same time.
        children.back()->start(command.program, command.arguments);
    }
    QElapsedTimer waited;
    waited.start();
    for (qsizetype i = 0; i < commands.size(); ++i) {
        QProcess& child = *children[size_t(i)];
        QMap<QString, QString>& values = results[i];
        if (!child.waitForStarted()) {
            values["error"] = QStringLiteral("%1 did not start").arg(commands[i].program);
            continue;
        }
        // The children share one deadline, counted from after the starts. Each wait gets what
        // remains, but at least 1 ms, since -1 would mean no timeout.
        if (!child.waitForFinished(int(std::max<qint64>(1, timeoutMs - waited.elapsed())))) {
            child.kill();
            // The killed child is waited for, so its output up to the kill can still be read.
            child.waitForFinished();
            values["error"] = QStringLiteral("no end within %1 ms").arg(timeoutMs);
        }
        readValues(child.readAllStandardOutput(), values);
        values["stderr"] = QString::fromLocal8Bit(child.readAllStandardError());
        // The exit code is blamed only when nothing else has been.
        if (!values.contains("error") &&
            (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0))
            values["error"] = QStringLiteral("exit code %1").arg(child.exitCode());
    }
    return results;
}

QMap<QString, QString> RunChildUntilKilled(const QString& program, const QStringList& arguments,
                                           const QProcessEnvironment& environment,
                                           const char* readyKey, int timeoutMs) {
    QMap<QString, QString> values;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    if (!child.waitForStarted()) {
        values["error"] = QStringLiteral("%1 did not start").arg(program);
        return values;
    }
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    bool ready = false;
    // The loop ends once the key has arrived, when the deadline has passed, or when no more output
    // comes in time.
    while (!ready && waited.elapsed() < timeoutMs &&
           child.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - waited.elapsed())))) {
        output += child.readAllStandardOutput();
        // The whole output gathered so far is searched, since the line may arrive split across
        // reads.
        ready = hasLine(output, readyKey);
    }
    // Noted before the kill, to tell a child still running from one that had already ended.
    const bool ranOn = child.state() == QProcess::Running;
    child.kill(); // SIGKILL: no handler, no tidy-up, as a power cut or kill -9
    child.waitForFinished();
    output += child.readAllStandardOutput();
    readValues(output, values);
    values["stderr"] = QString::fromLocal8Bit(child.readAllStandardError());
    if (!values.contains("error")) {
        // Not ready while still running means the deadline passed. Not ready after it had ended,
        // or ready but not ended by the kill, means it ended by itself, because only the kill
        // gives CrashExit.
        if (!ready && ranOn)
            values["error"] = QStringLiteral("no %1 within %2 ms").arg(readyKey).arg(timeoutMs);
        else if (!ready || child.exitStatus() != QProcess::CrashExit)
            values["error"] = QStringLiteral("ended by itself (exit code %1) before the kill")
                                  .arg(child.exitCode());
    }
    return values;
}

QMap<QString, QString> RunChild(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment, int timeoutMs) {
    return RunChildren({{program, arguments, environment}}, timeoutMs).constFirst();
}

QString ChosenPlatform(const QStringList& arguments, QString* error) {
    const qsizetype at = arguments.indexOf(QStringLiteral("-platform"));
    // "-platform" with no name after it gives an empty name, which fails as neither offscreen nor
    // xcb.
    QString name = at >= 0 ? arguments.value(at + 1) : qEnvironmentVariable("QT_QPA_PLATFORM");
    // A desktop's own platform (wayland, say) is none a benchmark runs on.
    if (at < 0 && name != "xcb")
        name = QStringLiteral("offscreen");
    if (name == "offscreen")
        return name;
    if (name == "xcb" && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return name;
    *error = name == "xcb" ? QStringLiteral("-platform xcb needs DISPLAY")
                           : QStringLiteral("-platform takes offscreen or xcb");
    return QString();
}

double CallgrindWindowInstructions(const QString& outFile) {
    // Callgrind numbers each dump requested from inside the program, so the window's dump, the
    // first, ends in ".1".
    QFile dump(outFile + QStringLiteral(".1"));
    if (!dump.open(QIODevice::ReadOnly))
        return -1;
    while (!dump.atEnd()) {
        const QByteArray line = dump.readLine();
        if (line.startsWith("summary:"))
            return line.mid(8).trimmed().toDouble();
    }
    return -1;
}

double Median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // With an even count, the mean of the two middle values is taken: {1, 2, 3, 4} gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
