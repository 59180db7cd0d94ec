#pragma once
// The dial-up line: which connections exist and how far each has got, their
// byte counters, and hanging them up. The core reads the line only through
// this interface, so tests can script it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// How far a connection has got. The values are ordered so that "at least
// dialling" and "at least authenticating" are plain comparisons; a
// disconnected connection never counts, whatever it is compared with.
enum DialupState : int {
    DialupDialling = 2,
    DialupAuthenticating = 5,
    DialupConnected = 8192,
    DialupDisconnected = 8193,
};

struct DialupConnection {
    QString name; // the network interface, or the pppd link while it has none yet
    DialupState state = DialupDisconnected;
    bool operator==(const DialupConnection&) const = default;
};

// Bytes since each line's interface was created. A counter that goes down
// means a line went away or was re-created, never negative traffic.
struct DialupCounters {
    quint64 received = 0;
    quint64 transmitted = 0;
    bool operator==(const DialupCounters&) const = default;
};

class DialupLine {
public:
    virtual ~DialupLine() = default;
    // Every connection, sorted by name.
    virtual QList<DialupConnection> connections() const = 0;
    // Starts hanging up one connection and does not wait for the line to
    // drop. False when nothing could be done; nothing else is reported.
    virtual bool hangUp(const QString& name) = 0;
    // The counters summed over all lines (interfaces present now).
    virtual DialupCounters counters() const = 0;
    // When every change of this line shows as a change of the kernel's
    // network interfaces or of a pid file in these run folders, the folders,
    // so a LineWatcher can stand in for polling; otherwise nothing, and the
    // line has to be polled.
    virtual std::optional<QStringList> watchFolders() const { return std::nullopt; }

    // Hangs up every connection that is not already disconnected; true when
    // each hang-up could be started (also when there is none).
    bool hangUpAll();
};

// Bytes moved between two samples of one counter. A counter that went
// backwards was reset and gives 0, so a re-dial never shows as a negative
// rate or makes a busy line look idle.
quint64 CounterDelta(quint64 previous, quint64 current);

// The kernel's view: each interface under sysClassNet whose name matches one
// of the line patterns is a connection, and pppd's pid files in the run
// folders (and their "pppd" subfolders, where newer pppd keeps them) say
// which pppd owns which line.
//
// States:
// - up and running (IFF_UP in "flags", "operstate" up or unknown, and
//   "carrier" not 0 where readable), the kernel's own IFF_RUNNING rule:
//   connected;
// - present but not up and running, with a live pppd owning it:
//   authenticating (pppd creates the unit before the peer has accepted us);
// - present but not up and running with no pppd: disconnected (for example
//   after our own hang-up set it down);
// - a live pppd with no interface yet: dialling. pppd writes "<if>.pid" when
//   the unit exists, and "ppp-<linkname>.pid" (pid, then the interface once
//   known) as soon as it starts when given a link name; such a link without
//   an interface is a connection named "ppp-<linkname>".
// A pid file counts only while its process lives and, where /proc tells,
// is a pppd: a stale file whose pid has been reused by another program is
// never trusted, so hang-up cannot kill that program.
class SysfsDialupLine final : public DialupLine {
public:
    // The glob patterns in $WENDREL_LINES (comma-separated), else "ppp*".
    static QStringList linePatternsFromEnvironment();

    explicit SysfsDialupLine(QString sysClassNet = QStringLiteral("/sys/class/net"),
                             QStringList runDirs = {QStringLiteral("/run"),
                                                    QStringLiteral("/var/run")},
                             QStringList patterns = linePatternsFromEnvironment());

    QList<DialupConnection> connections() const override;
    // SIGTERM to the owning pppd, which ends the link as "poff" does; with no
    // pppd the interface is set down.
    bool hangUp(const QString& name) override;
    DialupCounters counters() const override;
    // The run folders, when the interfaces are the live kernel's (not a
    // tree of files standing in for them).
    std::optional<QStringList> watchFolders() const override;

    const QStringList& patterns() const { return m_patterns; }
    const QString& sysClassNet() const { return m_sysClassNet; }
    const QStringList& runDirs() const { return m_runDirs; }

private:
    bool isLine(const QString& interfaceName) const;
    QStringList lineInterfaces() const;
    bool upAndRunning(const QString& interfaceName) const;
    // Connection name -> pid of the live pppd owning it.
    QMap<QString, qint64> pppdOwners() const;

    QString m_sysClassNet;
    QStringList m_runDirs;
    QStringList m_patterns;
    QList<QByteArray> m_localPatterns; // m_patterns as fnmatch takes them
};

// The dial-up line in use (the kernel's until a test sets another).
DialupLine& TheDialupLine();
void setDialupLine(DialupLine* line);
