/*
 * Runs chronyd as a child process on a loopback UDP port so the time client can be tested against
 * it. The constructor makes a temporary folder and ties the daemon's life to this process. start()
 * picks a port, writes a configuration into that folder and launches the daemon.
 * waitUntilServing() then polls it with GetTimeFromHost until it answers, and the destructor stops
 * it. start() must come first, since the polling uses the port it chose.
 */
#include "ChronyServer.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUdpSocket>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Port 0 lets the kernel choose; the probe socket releases the port when it goes, and 0 reports
// failure to start().
quint16 freeLoopbackPort() {
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0))
        return 0;
    return probe.localPort();
}

} // namespace

const QString ChronyServer::Program = QStringLiteral("/usr/sbin/chronyd");

QString ChronyServer::unavailable() {
    if (!QFileInfo::exists(Program))
        return QStringLiteral(
            "chronyd is not installed (package chrony): no real time server to test against");
    if (::geteuid() != 0)
        return QStringLiteral(
            "chronyd refuses to start without root: no real time server to test against");
    return {};
}

ChronyServer::ChronyServer() : m_dir(testTempTemplate(QStringLiteral("chrony"))) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // It goes with this process, however this process ends.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Nothing to stop if start() failed or never ran; otherwise SIGTERM, then SIGKILL after three
// seconds.
ChronyServer::~ChronyServer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool ChronyServer::start() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no folder for chronyd: ") + m_dir.errorString();
        return false;
    }
    m_port = freeLoopbackPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free loopback port");
        return false;
    }
    QFile conf(m_dir.filePath(QStringLiteral("chrony.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        m_error = conf.errorString();
        return false;
    }
    conf.write(QString("port %1\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 8\n"
                       "cmdport 0\npidfile %2\n")
                   .arg(m_port)
                   .arg(m_dir.filePath(QStringLiteral("chronyd.pid")))
                   .toUtf8());
    conf.close();
    // -d keeps it in the foreground so QProcess owns it, and -u root keeps it running as root.
    m_process.start(Program, {"-x", "-d", "-f", conf.fileName(), "-u", "root"});
    if (!m_process.waitForStarted()) {
        m_error = m_process.errorString();
        return false;
    }
    return true;
}

TimeResult ChronyServer::waitUntilServing(int timeoutMs) {
    TimeResult result;
    const QDeadlineTimer ready(timeoutMs);
    // Stops early if chronyd exits; if it never ran, the default TimeResult is returned, else the
    // last reply, failed or not.
    while (m_process.state() == QProcess::Running && !ready.hasExpired()) {
        result = GetTimeFromHost(QStringLiteral("127.0.0.1"), m_port, 300);
        if (result.ok)
            break;
        QThread::msleep(50);
    }
    return result;
}

// readAll consumes, so each call returns only what arrived since the previous one.
QString ChronyServer::output() {
    return QString::fromLocal8Bit(m_process.readAll());
}
