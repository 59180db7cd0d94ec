#pragma once
// What the program-level benchmarks share: the process's own figures, the
// measuring of a child between its warm-up and the end of its window, and
// the parent's running of children that report "key=value" lines.

#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// CLOCK_MONOTONIC in nanoseconds: comparable between processes.
qint64 MonotonicNs();

struct ProcessFigures {
    qint64 cpuNs = 0;     // user + system time so far (getrusage RUSAGE_SELF)
    qint64 switches = 0;  // wake-ups: voluntary context switches of all threads
    qint64 rssKb = 0;     // VmRSS now
    qint64 peakRssKb = 0; // VmHWM: the largest RSS so far
};
ProcessFigures ReadProcessFigures();

// Prints one "key=value" line for the parent and flushes it.
void Report(const char* key, const QString& value);
void Report(const char* key, double value);

// The environment variable that sets, in CLOCK_MONOTONIC nanoseconds, the
// earliest start of a child's window: children started together and given
// the same stamp measure the same stretch of time.
extern const char* const WindowAtVariable;

// In a child: waits until ready() holds (checked every 50 ms, at most
// readyTimeoutMs), then for warmupMs (and until the stamp of
// WindowAtVariable, when set), then measures CPU and wake-ups over windowMs
// and reports window_start_ns, cpu_ns, wall_ns, switches, rss_kb and
// peak_rss_kb. Under callgrind the counts are zeroed at the window's start
// and dumped at its end (the dump named "window"), and the ready timeout is
// ten times longer. finished(ok) is called at the end, or when ready()
// never held.
class WindowMeasurement : public QObject {
public:
    WindowMeasurement(int warmupMs, int windowMs, std::function<bool()> ready,
                      std::function<void(bool ok)> finished, int readyTimeoutMs = 20000);
    void start();

private:
    void checkReady();
    void begin();
    void end();

    int m_warmupMs;
    int m_windowMs;
    int m_readyTimeoutMs;
    std::function<bool()> m_ready;
    std::function<void(bool)> m_finished;
    qint64 m_waitStartNs = 0;
    qint64 m_startNs = 0;
    ProcessFigures m_start;
};

// In the parent: runs program with arguments and environment, waits at most
// timeoutMs, and returns the reported values. On failure "error" holds why
// and "stderr" the child's error output.
QMap<QString, QString> RunChild(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment, int timeoutMs);

// In the parent: runs program until it has reported readyKey (at most
// timeoutMs), then kills it with SIGKILL and waits for its end; the values
// reported until then. "error" when it ended by itself or never got there.
QMap<QString, QString> RunChildUntilKilled(const QString& program, const QStringList& arguments,
                                           const QProcessEnvironment& environment,
                                           const char* readyKey, int timeoutMs);

// The same for several children run at once, so that what the machine does
// meanwhile touches each of them alike; the values in the commands' order.
struct ChildCommand {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};
QList<QMap<QString, QString>> RunChildren(const QList<ChildCommand>& commands, int timeoutMs);

// The platform the windows run on: what "-platform NAME" among the
// arguments names, else xcb when $QT_QPA_PLATFORM says so, else offscreen.
// Empty, with error set, for a platform other than offscreen or xcb, or xcb
// without $DISPLAY.
QString ChosenPlatform(const QStringList& arguments, QString* error);

// The instructions ("summary:" line) of the window's dump of a child run
// under callgrind with --callgrind-out-file=outFile; -1 when there is none.
double CallgrindWindowInstructions(const QString& outFile);

// The median of values (which it sorts); 0 when empty.
double Median(QList<double> values);
