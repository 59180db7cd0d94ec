/*
 * Builds network-namespace fixtures by driving iproute2's ip as a child process. NetworkNamespace
 * adds a uniquely named namespace and deletes it again, runInNamespace re-runs this executable
 * inside it through ip netns exec, and TunLine makes a tun interface by ioctl and configures it
 * with ip. namespaceUnavailable names what these steps lack.
 */
#include "Namespace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

QString findTool(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return path;
}

bool runIp(const QStringList& arguments) {
    // QProcess::execute returns the exit code, or a negative value when ip cannot start or
    // crashes, so only a clean exit 0 counts.
    return QProcess::execute(findTool(QStringLiteral("ip")), arguments) == 0;
}

QString namespaceUnavailable() {
    // The checks run in order and only the first unmet need is reported.
    if (::geteuid() != 0)
        return QStringLiteral("needs root to create a network namespace and a tun device");
    if (findTool(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("needs iproute2's ip");
    if (!QFileInfo::exists(QStringLiteral("/dev/net/tun")))
        return QStringLiteral("needs /dev/net/tun");
    return {};
}

// Example: prefix "dial" in process 4321 may give "dial-4321-57", the random part lying in
// 0..999999.
NetworkNamespace::NetworkNamespace(const QString& prefix)
    : m_ip(findTool(QStringLiteral("ip"))),
      m_name(QStringLiteral("%1-%2-%3")
                 .arg(prefix)
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->bounded(1'000'000))) {
    QProcess add;
    add.start(m_ip, {"netns", "add", m_name});
    m_added =
        add.waitForFinished() && add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
    // When ip cannot start at all its stderr is empty, so QProcess's own error text is used
    // instead.
    m_error = m_added ? QString() : QString::fromLocal8Bit(add.readAllStandardError()).trimmed();
    if (!m_added && m_error.isEmpty())
        m_error = add.errorString();
}

NetworkNamespace::~NetworkNamespace() {
    if (m_added)
        QProcess::execute(m_ip, {"netns", "del", m_name});
}

QMap<QString, QString> NamespaceChildResult::values() const {
    QMap<QString, QString> seen;
    // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c"; a line without '=' becomes
    // a key with an empty value, and a repeated key keeps its last value.
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts))
        seen.insert(line.section('=', 0, 0), line.section('=', 1));
    return seen;
}

NamespaceChildResult runInNamespace(const NetworkNamespace& ns, const NamespaceChild& child) {
    QProcess process;
    QProcessEnvironment environment = child.environment;
    environment.insert(QString::fromLatin1(child.variable), child.value);
    process.setProcessEnvironment(environment);
    // Runs in the child before exec: the ip process leads a new group whose id equals its pid, and
    // what it execs or starts stays in that group.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(findTool(QStringLiteral("ip")),
                  QStringList{"netns", "exec", ns.name()} + child.wrapper +
                      QStringList{QCoreApplication::applicationFilePath()});

    NamespaceChildResult result;
    if (!process.waitForStarted()) {
        result.errors = process.errorString();
        return result;
    }
    result.started = true;
    const qint64 group = process.processId();
    result.finished = process.waitForFinished(child.timeoutMs);
    // A negative pid signals the whole group, so the wrapper and the copy are killed along with
    // ip.
    if (!result.finished) {
        ::kill(-pid_t(group), SIGKILL);
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitCode();
    result.succeeded =
        result.finished && process.exitStatus() == QProcess::NormalExit && result.exitCode == 0;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

TunLine::TunLine(const QString& name) : m_name(name) {
    m_fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    // At most IFNAMSIZ-1 bytes go into the zeroed request, so the name stays terminated; longer
    // names are cut.
    std::strncpy(request.ifr_name, name.toLocal8Bit().constData(), IFNAMSIZ - 1);
    // On failure the descriptor is closed, so isOpen() reports false and error() holds the reason.
    if (::ioctl(m_fd, TUNSETIFF, &request) < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        close();
    }
}

TunLine::~TunLine() {
    close();
}

bool TunLine::setAddresses(const QString& local, const QString& peer) {
    return runIp({"addr", "add", local + "/32", "peer", peer, "dev", m_name});
}

bool TunLine::setUp() {
    return runIp({"link", "set", m_name, "up"});
}

void TunLine::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Set to -1 even when already closed, so a second close, including the destructor's, does
    // nothing.
    m_fd = -1;
}
