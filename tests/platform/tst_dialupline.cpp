/*
 * Tests SysfsDialupLine, which finds dial-up connections from an interface folder laid out like
 * /sys/class/net and from pppd pid files in run folders, and which reports byte counters and hangs
 * up lines. Most tests build a temporary tree with FakeSystem. They point pid files at sleep
 * processes: one started through a link named pppd, one under its own name, and one already
 * killed. The line must therefore tell a live pppd from a reused or dead pid. One test hands an
 * environment variable to runInNamespace. When main sees that variable, it runs runTunChild
 * instead of the test class. runTunChild drives a real tun device named ppp0 and prints key=value
 * lines that the parent compares.
 */
#include "ProgramWarnings.h"
#include "platform/DialupLine.h"

#include "Namespace.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// Set in the copy of this test that runs inside the network namespace: the
// run folder it is to use.
const char kTunChildVariable[] = "WENDREL_DIALUP_TUN_CHILD";

// Joins name:state pairs with commas, with the state as a plain integer, so expected strings read
// like "ppp0:5,ppp1:8192"; an empty list gives an empty string.
QString describe(const QList<DialupConnection>& connections) {
    QStringList parts;
    for (const DialupConnection& connection : connections)
        parts.append(QStringLiteral("%1:%2").arg(connection.name).arg(int(connection.state)));
    return parts.join(',');
}

// A process that pid files can point at. Started through a link named
// "pppd" it is a pppd as far as /proc can tell.
class Sleeper {
public:
    // The argument 30 keeps the process alive for thirty seconds unless it is signalled; whether
    // it started is left for running() to report.
    explicit Sleeper(const QString& program) {
        m_process.start(program, {QStringLiteral("30")});
        m_process.waitForStarted();
    }
    // Kills and reaps any process still running, so no test leaves a stray sleep behind.
    ~Sleeper() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // True only if the process ends within five seconds by a signal and that signal is SIGTERM,
    // which QProcess reports as the exit code of a crash exit.
    bool diesOfSigterm() {
        return m_process.waitForFinished(5000) && m_process.exitStatus() == QProcess::CrashExit &&
               m_process.exitCode() == SIGTERM;
    }

private:
    QProcess m_process;
};

// A folder shaped like /sys/class/net and a run folder beside it.
class FakeSystem {
public:
    // net and run are built from home.file, which works only because home is declared before them
    // and members are initialized in declaration order.
    FakeSystem() : net(home.file("net")), run(home.file("run")) {
        QDir().mkpath(net);
        QDir().mkpath(run);
    }

    // carrier < 0: unreadable, as sysfs has it for an interface that is down.
    void addInterface(const QString& name, const QString& operstate, uint flags, int carrier) {
        const QString folder = net + '/' + name;
        QDir().mkpath(folder + "/statistics");
        write(folder + "/operstate", operstate);
        // Flags are written in hex with a 0x prefix, e.g. 0x1091, the form the sysfs flags file
        // uses.
        write(folder + "/flags", QStringLiteral("0x%1").arg(flags, 0, 16));
        if (carrier >= 0)
            write(folder + "/carrier", QString::number(carrier));
    }
    void setCounters(const QString& name, quint64 received, quint64 transmitted) {
        write(net + '/' + name + "/statistics/rx_bytes", QString::number(received));
        write(net + '/' + name + "/statistics/tx_bytes", QString::number(transmitted));
    }
    void addPidFile(const QString& path, qint64 pid, const QString& interfaceName = {}) {
        // The pid goes on the first line; an interface name, if given, goes on the second.
        QString text = QString::number(pid) + '\n';
        if (!interfaceName.isEmpty())
            text += interfaceName + '\n';
        // The path may include a subfolder such as pppd/ppp0.pid, so its parent folder is created
        // first.
        QDir().mkpath(QFileInfo(run + '/' + path).path());
        write(run + '/' + path, text);
    }
    // Only interfaces matching ppp* are considered, with the fake run folder as the only place to
    // look for pid files.
    SysfsDialupLine line() const { return SysfsDialupLine(net, {run}, {QStringLiteral("ppp*")}); }

    TempHome home;
    const QString net;
    const QString run;

private:
    static void write(const QString& path, const QString& text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each value ends in a newline, as sysfs files do.
        file.write(text.toUtf8() + '\n');
    }
};

// ---- the copy running inside the namespace ----

quint16 ipChecksum(const unsigned char* header, int length) {
    // Sums the header as big-endian 16-bit words, folds the carries back in and complements the
    // result; length must be even.
    quint32 sum = 0;
    for (int i = 0; i < length; i += 2)
        sum += quint32(header[i] << 8 | header[i + 1]);
    // Folds each carry back into the low 16 bits, e.g. 0x12345 becomes 0x2346.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// A 60-byte UDP datagram from the peer (10.77.0.2) to us (10.77.0.1), port 9.
QByteArray datagramFromPeer() {
    QByteArray packet(60, '\0');
    auto* p = reinterpret_cast<unsigned char*>(packet.data());
    // The packet starts as 60 zero bytes, so unset fields such as identification, fragment offset
    // and the checksum bytes stay 0.
    p[0] = 0x45; // IPv4, 20-byte header
    p[2] = 0;
    p[3] = 60;
    p[6] = 0x40; // don't fragment
    p[8] = 64;   // time to live
    p[9] = IPPROTO_UDP;
    const unsigned char source[4] = {10, 77, 0, 2};
    const unsigned char destination[4] = {10, 77, 0, 1};
    std::memcpy(p + 12, source, 4);
    std::memcpy(p + 16, destination, 4);
    // Computed while bytes 10 and 11 are still zero, as the IPv4 header checksum requires.
    const quint16 sum = ipChecksum(p, 20);
    p[10] = quint8(sum >> 8);
    p[11] = quint8(sum);
    // 0x9c40 is 40000.
    p[20] = 0x9c; // source port 40000
    p[21] = 0x40;
    // Destination port 9 is the low byte of bytes 22 and 23.
    p[23] = 9;
    // 40 is the 60-byte packet minus its 20-byte IP header: the 8-byte UDP header plus 32 zero
    // payload bytes.
    p[25] = 40; // UDP length; checksum 0 means none
    return packet;
}

// Reads what the kernel sends out of the line (the tun device counts sent
// bytes as they are read) until our datagram to the peer has come by.
bool readUntilOurDatagram(int tun) {
    // Gives up after three seconds; polling in 200 ms slices keeps the deadline checked even when
    // nothing arrives.
    QElapsedTimer timer;
    timer.start();
    unsigned char buffer[2048];
    while (timer.elapsed() < 3000) {
        pollfd ready{tun, POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0)
            continue;
        const ssize_t length = ::read(tun, buffer, sizeof buffer);
        // Matches UDP in the protocol byte, a destination address ending in 2 (the peer), and
        // destination port 9 at offset 23 (20-byte header plus 3). Any other packet the kernel
        // sends is read and dropped.
        if (length >= 28 && buffer[9] == IPPROTO_UDP && buffer[19] == 2 && buffer[23] == 9)
            return true;
    }
    return false;
}

// Reports every step as a key=value line on stdout. It returns 2 after printing an error line if a
// step fails, and 0 otherwise, so outcomes such as hang-up results travel as values, not as the
// exit code.
int runTunChild(const QString& runDir) {
    QTextStream out(stdout);
    const auto say = [&](const char* key, const QString& value) {
        out << key << '=' << value << Qt::endl;
    };
    // Without a reason, fail uses errno's text, so it must be called right after the failing
    // system call.
    const auto fail = [&](const char* what, const QString& why = {}) {
        say("error", QStringLiteral("%1: %2").arg(
                         what, why.isEmpty() ? QString::fromLocal8Bit(strerror(errno)) : why));
        return 2;
    };
    // Reads the live interfaces of this namespace, with the given folder as the only run folder.
    SysfsDialupLine line(QStringLiteral("/sys/class/net"), {runDir}, {QStringLiteral("ppp*")});

    // A stand-in pppd owns the line, as "pppd unit 0" would.
    const QString pppd = runDir + "/bin/pppd";
    QDir().mkpath(runDir + "/bin");
    // The process runs as a link named pppd pointing at sleep, so /proc names it pppd.
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), pppd);
    Sleeper owner(pppd);
    QFile pidFile(runDir + "/ppp0.pid");
    if (!owner.running() || !pidFile.open(QIODevice::WriteOnly))
        return fail("starting the stand-in pppd");
    // The unit's pid file exists before any interface, which is why the first report is ppp0:2.
    pidFile.write(QByteArray::number(owner.pid()) + '\n');
    pidFile.close();
    say("dialling", describe(line.connections()));

    TunLine tun;
    if (!tun.isOpen())
        return fail("creating ppp0", tun.error());
    say("created", describe(line.connections()));

    // Addresses that exist only inside this namespace.
    if (!tun.setAddresses("10.77.0.1", "10.77.0.2") || !tun.setUp())
        return fail("ip");
    say("up", describe(line.connections()));

    // Counters are sampled before any traffic; the deltas below go through CounterDelta, so a
    // reset counter gives 0.
    const DialupCounters start = line.counters();
    const QByteArray incoming = datagramFromPeer();
    // Writing into the tun device makes the packets arrive on ppp0: three 60-byte datagrams count
    // as 180 received bytes.
    for (int i = 0; i < 3; ++i) {
        if (::write(tun.fd(), incoming.constData(), size_t(incoming.size())) != incoming.size())
            return fail("writing to ppp0");
    }
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);
    ::inet_pton(AF_INET, "10.77.0.2", &peer.sin_addr);
    // 100 payload bytes plus 8 of UDP and 20 of IP make 128 bytes; the parent only requires at
    // least that, since the kernel may send other packets too.
    const QByteArray payload(100, 'x'); // 128 bytes on the line
    if (sock < 0 || ::sendto(sock, payload.constData(), size_t(payload.size()), 0,
                             reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0)
        return fail("sending to the peer");
    ::close(sock);
    // Reading the device drains what the kernel sent, so the sent counter includes our datagram
    // before it is sampled.
    say("routed", readUntilOurDatagram(tun.fd()) ? "true" : "false");
    const DialupCounters moved = line.counters();
    say("received", QString::number(CounterDelta(start.received, moved.received)));
    say("sent", QString::number(CounterDelta(start.transmitted, moved.transmitted)));

    // The first hang-up goes to the owner. The stand-in does not take the
    // link down as pppd would, so the second finds no owner and sets it down.
    say("hangupOwner", line.hangUp(QStringLiteral("ppp0")) ? "true" : "false");
    say("ownerEnded", owner.diesOfSigterm() ? "true" : "false");
    say("hangupDown", line.hangUp(QStringLiteral("ppp0")) ? "true" : "false");
    say("hungup", describe(line.connections()));

    // Closing removes the interface, so afterwards no connection is reported and the counters read
    // 0/0.
    tun.close();
    say("closed", describe(line.connections()));
    const DialupCounters after = line.counters();
    say("countersAfterClose", QStringLiteral("%1/%2").arg(after.received).arg(after.transmitted));
    return 0;
}

class EnvironmentGuard {
public:
    // On destruction the variable is unset, whatever value it held before.
    explicit EnvironmentGuard(const char* name) : m_name(name) {}
    ~EnvironmentGuard() { qunsetenv(m_name); }

private:
    const char* m_name;
};

} // namespace

// The process runs and has no signal pending: a fatal signal sent to it is
// visible from the moment kill() returns (pending, or the process dying).
bool untouched(qint64 pid) {
    // Reads /proc/<pid>/status; if the process is gone and the file cannot be opened, it counts as
    // touched.
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // State Z or X means the process has already ended.
        if (line.startsWith("State:") && (line.contains("Z") || line.contains("X")))
            return false;
        // SigPnd and ShdPnd are hex masks of pending signals; mid(7) skips the seven-character
        // prefix, and any set bit means a signal is waiting.
        if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) &&
            line.mid(7).trimmed().toULongLong(nullptr, 16) != 0)
            return false;
    }
    return true;
}

class TestDialupLine : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    QString m_pppd;  // sleep, under the name pppd
    QString m_sleep; // sleep, under its own name
    std::unique_ptr<Sleeper> m_livePppd;
    std::unique_ptr<Sleeper> m_otherProgram;
    // The pid of a sleep killed in initTestCase, for pid files that must count as dead.
    qint64 m_deadPid = 0;

    // Maps the owner word in a states_data pid-file entry to a pid; any word other than pppd or
    // sleep gives the dead pid.
    qint64 pidOf(const QString& role) const {
        if (role == "pppd")
            return m_livePppd->pid();
        if (role == "sleep")
            return m_otherProgram->pid();
        return m_deadPid;
    }

private slots:
    void initTestCase() {
        m_sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        QVERIFY(!m_sleep.isEmpty());
        m_pppd = m_bin.filePath(QStringLiteral("pppd"));
        QVERIFY(QFile::link(m_sleep, m_pppd));
        // Both processes live for thirty seconds, covering the whole test run.
        m_livePppd = std::make_unique<Sleeper>(m_pppd);
        m_otherProgram = std::make_unique<Sleeper>(m_sleep);
        QVERIFY(m_livePppd->running() && m_otherProgram->running());
        Sleeper ended(m_sleep);
        // ended is killed here and reaped by its destructor when this function returns, so
        // m_deadPid names no running process.
        m_deadPid = ended.pid();
        QVERIFY(::kill(pid_t(m_deadPid), SIGKILL) == 0);
    }

    void states_data() {
        // Interfaces: "name operstate flags carrier" (carrier "-": unreadable).
        // Pid files: "path owner [interface]", owner pppd, sleep (a pid reused
        // by another program) or dead.
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QStringList>("pidFiles");
        QTest::addColumn<QString>("lines"); // $WENDREL_LINES, empty: unset
        QTest::addColumn<QString>("expected");

        const QString up = "unknown 0x1091 1"; // a working ppp or tun link
        // A down line differs from up only in the lowest flag bit, and has no readable carrier.
        const QString down = "down 0x1090 -";
        QTest::newRow("no line") << QStringList{} << QStringList{} << ""
                                 << "";
        QTest::newRow("pppd, no interface yet")
            << QStringList{} << QStringList{"ppp0.pid pppd"} << ""
            << "ppp0:2";
        QTest::newRow("pppd's own run subfolder")
            << QStringList{} << QStringList{"pppd/ppp0.pid pppd"} << ""
            << "ppp0:2";
        QTest::newRow("link pid file before the unit")
            << QStringList{} << QStringList{"ppp-isp.pid pppd"} << ""
            << "ppp-isp:2";
        QTest::newRow("down, owned by pppd")
            << QStringList{"ppp0 " + down} << QStringList{"ppp0.pid pppd"} << ""
            << "ppp0:5";
        QTest::newRow("link pid file naming its interface")
            << QStringList{"ppp0 " + down} << QStringList{"ppp-isp.pid pppd ppp0"} << ""
            << "ppp0:5";
        QTest::newRow("up without carrier")
            << QStringList{"ppp0 unknown 0x1091 0"} << QStringList{"ppp0.pid pppd"} << ""
            << "ppp0:5";
        QTest::newRow("up but dormant")
            << QStringList{"ppp0 dormant 0x1091 1"} << QStringList{"ppp0.pid pppd"} << ""
            << "ppp0:5";
        QTest::newRow("up and running")
            << QStringList{"ppp0 " + up} << QStringList{"ppp0.pid pppd"} << ""
            << "ppp0:8192";
        // An interface whose operstate is up counts as connected even without a pid file.
        QTest::newRow("operstate up, no pppd")
            << QStringList{"ppp0 up 0x1003 1"} << QStringList{} << ""
            << "ppp0:8192";
        QTest::newRow("down, no pppd") << QStringList{"ppp0 " + down} << QStringList{} << ""
                                       << "ppp0:8193";
        QTest::newRow("down, pppd dead")
            << QStringList{"ppp0 " + down} << QStringList{"ppp0.pid dead"} << ""
            << "ppp0:8193";
        // Pid files whose process is dead make no connection when no interface exists either.
        QTest::newRow("dead pppd, no interface")
            << QStringList{} << QStringList{"ppp0.pid dead", "ppp-isp.pid dead"} << ""
            << "";
        QTest::newRow("pid reused by another program")
            << QStringList{} << QStringList{"ppp0.pid sleep", "ppp-isp.pid sleep"} << ""
            << "";
        // Neither entry appears, even though both pids are a live pppd: sshd.pid is not a ppp pid
        // file, and the link file names eth0.
        QTest::newRow("other interfaces and pid files")
            << QStringList{"eth0 up 0x1003 1", "lo unknown 0x9 1"}
            << QStringList{"sshd.pid pppd", "ppp-isp.pid pppd eth0"} << ""
            << "";
        // Results come out in name order, and a unit pid file with no interface yet (ppp2) is
        // still listed.
        QTest::newRow("several lines") << QStringList{"ppp1 " + up, "ppp0 " + down}
                                       << QStringList{"ppp0.pid pppd", "pppd/ppp2.pid pppd"} << ""
                                       << "ppp0:5,ppp1:8192,ppp2:2";
        // Spaces around a pattern and empty entries do not stop wwan* from matching, and eth9
        // matches nothing. The list replaces the ppp default, so ppp0 drops out despite its live
        // pppd.
        QTest::newRow("WENDREL_LINES")
            << QStringList{"ppp0 " + up, "wwan0 " + up, "wwan1 " + down, "eth0 up 0x1003 1"}
            << QStringList{"ppp0.pid pppd"} << " wwan* ,,eth9"
            << "wwan0:8192,wwan1:8193";
    }

    void states() {
        QFETCH(QStringList, interfaces);
        QFETCH(QStringList, pidFiles);
        QFETCH(QString, lines);
        QFETCH(QString, expected);

        FakeSystem fake;
        for (const QString& entry : interfaces) {
            const QStringList f = entry.split(' ');
            // Base 0 lets "0x1091" be read as hex.
            fake.addInterface(f[0], f[1], f[2].toUInt(nullptr, 0), f[3] == "-" ? -1 : f[3].toInt());
        }
        for (const QString& entry : pidFiles) {
            const QStringList f = entry.split(' ');
            // value(2) gives an empty string when the entry names no interface, so no second line
            // is written.
            fake.addPidFile(f[0], pidOf(f[1]), f.value(2));
        }
        // Unsets the variable when the row ends, so later rows and tests start without it.
        EnvironmentGuard guard("WENDREL_LINES");
        if (lines.isEmpty())
            qunsetenv("WENDREL_LINES");
        else
            qputenv("WENDREL_LINES", lines.toUtf8());

        // No name patterns are passed here, unlike FakeSystem::line(), so the default set or
        // WENDREL_LINES decides which interfaces count.
        const SysfsDialupLine line(fake.net, {fake.run});
        QCOMPARE(describe(line.connections()), expected);
    }

    // Only the live kernel's interfaces report their changes through netlink;
    // a tree of files standing in for them has to be polled.
    void onlyTheKernelsLineCanBeWatched() {
        FakeSystem fake;
        // A fake tree gives nullopt; the kernel's /sys/class/net gives its run folders to watch.
        QCOMPARE(fake.line().watchFolders(), std::nullopt);
        const SysfsDialupLine kernel(QStringLiteral("/sys/class/net"), {"/run", "/var/run"});
        QCOMPARE(kernel.watchFolders(), std::optional<QStringList>({"/run", "/var/run"}));
    }

    void counters() {
        FakeSystem fake;
        const SysfsDialupLine line = fake.line();
        // With no interfaces at all the counters are all zero.
        QCOMPARE(line.counters(), DialupCounters{});

        fake.addInterface("ppp0", "unknown", 0x1091, 1);
        fake.addInterface("ppp1", "down", 0x1090, -1);
        // ppp2 has no counter files and adds nothing to the sums.
        fake.addInterface("ppp2", "down", 0x1090, -1); // no statistics
        fake.addInterface("eth0", "up", 0x1003, 1);
        fake.setCounters("ppp0", 5'000'000'000, 7);
        fake.setCounters("ppp1", 10, 3'000'000'000);
        fake.setCounters("eth0", 999, 999);
        const DialupCounters first = line.counters();
        // Only ppp interfaces are summed: 5,000,000,000 + 10 received and 7 + 3,000,000,000 sent,
        // which are totals beyond 32 bits; eth0 is left out.
        QCOMPARE(first, (DialupCounters{5'000'000'010, 3'000'000'007}));

        // ppp0 is dialled again: a new interface, counting from 0.
        fake.setCounters("ppp0", 100, 0);
        const DialupCounters second = line.counters();
        // The new totals, 110 received and 3,000,000,000 sent, are below the first ones, so
        // CounterDelta treats both as a reset and gives 0.
        QCOMPARE(CounterDelta(first.received, second.received), 0u);
        QCOMPARE(CounterDelta(first.transmitted, second.transmitted), 0u);
        fake.setCounters("ppp0", 400, 60);
        // (400 + 10) − (100 + 10) = 300.
        QCOMPARE(CounterDelta(second.received, line.counters().received), 300u);
    }

    void counterDelta_data() {
        QTest::addColumn<quint64>("previous");
        QTest::addColumn<quint64>("current");
        QTest::addColumn<quint64>("delta");
        const quint64 top = std::numeric_limits<quint64>::max();
        QTest::newRow("forward") << quint64(100) << quint64(350) << quint64(250);
        QTest::newRow("still") << quint64(350) << quint64(350) << quint64(0);
        // A lower current value counts as a reset and gives 0, not a wrapped difference.
        QTest::newRow("reset") << quint64(5000) << quint64(120) << quint64(0);
        // These rows cross the 32-bit and signed 32-bit limits, and the last one reaches the
        // 64-bit maximum; each must give the plain difference.
        QTest::newRow("past 2^32")
            << quint64(4'294'967'000) << quint64(4'294'968'000) << quint64(1000);
        QTest::newRow("past 2^31")
            << quint64(2'147'483'000) << quint64(2'147'484'000) << quint64(1000);
        QTest::newRow("top of 64 bits") << top - 5 << top << quint64(5);
    }

    void counterDelta() {
        QFETCH(quint64, previous);
        QFETCH(quint64, current);
        QFETCH(quint64, delta);
        QCOMPARE(CounterDelta(previous, current), delta);
    }

    void hangUpSignalsOwningPppd() {
        FakeSystem fake;
        // Three pppd-named processes, one for each kind of owner. The first owns an up interface
        // through a unit pid file. The second owns a link pid file in the pppd subfolder that
        // names ppp1. The third owns a link pid file naming no interface.
        Sleeper connected(m_pppd), authenticating(m_pppd), dialling(m_pppd);
        fake.addInterface("ppp0", "unknown", 0x1091, 1);
        fake.addPidFile("ppp0.pid", connected.pid());
        fake.addInterface("ppp1", "down", 0x1090, -1);
        fake.addPidFile("pppd/ppp-work.pid", authenticating.pid(), "ppp1");
        fake.addPidFile("ppp-isp.pid", dialling.pid());
        // Already down with no pppd: nothing to hang up, so left alone.
        fake.addInterface("ppp7", "down", 0x1090, -1);

        SysfsDialupLine line = fake.line();
        // ppp-isp sorts first; ppp7 is down with no pppd.
        QCOMPARE(describe(line.connections()), "ppp-isp:2,ppp0:8192,ppp1:5,ppp7:8193");
        QVERIFY(line.hangUpAll());
        QVERIFY(connected.diesOfSigterm());
        QVERIFY(authenticating.diesOfSigterm());
        QVERIFY(dialling.diesOfSigterm());
        // The pppd started in initTestCase has no pid file here, so it must still be running.
        QVERIFY(m_livePppd->running());
    }

    void hangUpNeverSignalsOtherProcesses() {
        // Stale pid files: one pid has been reused by another program, one
        // is dead. Neither makes a connection or receives a signal.
        FakeSystem fake;
        // Both pid files point at sleep under its own name, not at a pppd.
        fake.addPidFile("ppp0.pid", m_otherProgram->pid());
        fake.addPidFile("ppp-isp.pid", m_otherProgram->pid(), "ppp1");
        fake.addPidFile("ppp2.pid", m_deadPid);

        SysfsDialupLine line = fake.line();
        QVERIFY(line.connections().isEmpty());
        QVERIFY(line.hangUpAll());
        // The names include eth0 and a path climbing out of the folder with ../; hangUp must
        // return false for each of them.
        for (const char* name : {"ppp0", "ppp1", "ppp2", "ppp-isp", "eth0", "../eth0"})
            QVERIFY2(!line.hangUp(name), name);
        // A signal sent would show at once: pending, or the process ending.
        QVERIFY(untouched(m_otherProgram->pid()));
    }

    // A real interface in a private network namespace: a tun device named
    // ppp0 behaves as a ppp link does (no ppp in the test kernel).
    void realTunInNetworkNamespace() {
        // An empty string means network namespaces can be used; otherwise it holds the reason they
        // cannot.
        if (const QString missing = namespaceUnavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const NetworkNamespace ns(QStringLiteral("wendrel-tst"));
        if (!ns.added())
            QSKIP(qPrintable("cannot add a network namespace: " + ns.error()));

        TempHome home; // the run folder of the stand-in pppd
        // The child is given the temporary folder as its run folder through the environment
        // variable.
        const NamespaceChildResult child = runInNamespace(ns, {kTunChildVariable, home.path()});
        QVERIFY2(child.succeeded, qPrintable(child.output + child.errors));

        const QMap<QString, QString> seen = child.values();
        QCOMPARE(seen.value("dialling"), "ppp0:2");
        QCOMPARE(seen.value("created"), "ppp0:5");
        QCOMPARE(seen.value("up"), "ppp0:8192");
        QCOMPARE(seen.value("routed"), "true");
        // Three 60-byte datagrams.
        QCOMPARE(seen.value("received"), "180"); // three 60-byte datagrams
        // Other packets the kernel sends may be counted too, so only the minimum of 128 bytes is
        // required.
        QVERIFY2(seen.value("sent").toULongLong() >= 128, qPrintable(seen.value("sent")));
        QCOMPARE(seen.value("hangupOwner"), "true");
        QCOMPARE(seen.value("ownerEnded"), "true");
        QCOMPARE(seen.value("hangupDown"), "true");
        QCOMPARE(seen.value("hungup"), "ppp0:8193");
        QCOMPARE(seen.value("closed"), "");
        QCOMPARE(seen.value("countersAfterClose"), "0/0");
    }
};

int main(int argc, char** argv) {
    // With the variable set, this process is the namespace child: it runs runTunChild and skips
    // the test class.
    if (qEnvironmentVariableIsSet(kTunChildVariable)) {
        QCoreApplication app(argc, argv);
        return runTunChild(qEnvironmentVariable(kTunChildVariable));
    }
    QCoreApplication app(argc, argv);
    TestDialupLine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_dialupline.moc"
