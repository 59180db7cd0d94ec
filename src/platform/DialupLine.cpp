#include "platform/DialupLine.h"

#include "platform/Logging.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <net/if.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

bool DialupLine::hangUpAll() {
    bool all = true;
    for (const DialupConnection& connection : connections()) {
        if (connection.state != DialupDisconnected && !hangUp(connection.name)) {
            qCWarning(lcLine, "The line %s could not be hung up", qPrintable(connection.name));
            all = false;
        }
    }
    return all;
}

quint64 CounterDelta(quint64 previous, quint64 current) {
    return current >= previous ? current - previous : 0;
}

namespace {

// The trimmed text of a small kernel or run file; empty when unreadable
// (sysfs refuses "carrier" of an interface that is down).
QString readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.read(4096)).trimmed();
}

// An interface name, never a path: names come from callers too.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

bool processLives(qint64 pid) {
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return false; // 0 and negatives would address process groups
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A live pppd. Where /proc hides the process's name (hidepid) its being
// alive has to do.
bool isLivePppd(qint64 pid) {
    if (!processLives(pid))
        return false;
    const QString comm = readSmallFile(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.isEmpty() || comm == QLatin1String("pppd");
}

struct PidFile {
    qint64 pid = 0;
    QString interfaceName; // second line of a link pid file, if any
};

PidFile readPidFile(const QString& path) {
    const QStringList lines = readSmallFile(path).split('\n');
    PidFile result;
    bool ok = false;
    result.pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok)
        result.pid = 0;
    result.interfaceName = lines.value(1).trimmed();
    return result;
}

// The names in a folder, read with one plain listing: this runs at every
// poll, where pattern filters would cost more than the listing itself.
// Entries of type Skip are left out. Folders already listed in this scan (by
// device and inode: /var/run is usually /run) give nothing, so no file is
// read twice.
QStringList listFolder(const QString& folder, unsigned char skip,
                       std::set<std::pair<dev_t, ino_t>>* seen = nullptr) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    struct stat info {};
    if (seen && ::fstat(::dirfd(dir), &info) == 0 &&
        !seen->insert({info.st_dev, info.st_ino}).second) {
        ::closedir(dir);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (entry->d_type != skip && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    names.sort();
    return names;
}

bool setInterfaceDown(const QString& name) {
    const QByteArray raw = name.toLocal8Bit();
    if (raw.size() >= IFNAMSIZ)
        return false; // truncated, it could name another interface
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    ifreq request{};
    std::memcpy(request.ifr_name, raw.constData(), static_cast<size_t>(raw.size()));
    bool done = false;
    if (::ioctl(sock, SIOCGIFFLAGS, &request) == 0) {
        request.ifr_flags = static_cast<short>(request.ifr_flags & ~IFF_UP);
        done = ::ioctl(sock, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(sock);
    return done;
}

} // namespace

QStringList SysfsDialupLine::linePatternsFromEnvironment() {
    QStringList patterns;
    for (const QString& part : qEnvironmentVariable("WENDREL_LINES").split(',')) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns.append(pattern);
    }
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("ppp*"));
    return patterns;
}

SysfsDialupLine::SysfsDialupLine(QString sysClassNet, QStringList runDirs, QStringList patterns)
    : m_sysClassNet(std::move(sysClassNet)), m_runDirs(std::move(runDirs)),
      m_patterns(std::move(patterns)) {
    for (const QString& pattern : m_patterns)
        m_localPatterns.append(pattern.toLocal8Bit());
}

bool SysfsDialupLine::isLine(const QString& interfaceName) const {
    if (!isPlainName(interfaceName))
        return false;
    const QByteArray name = interfaceName.toLocal8Bit();
    return std::any_of(m_localPatterns.cbegin(), m_localPatterns.cend(),
                       [&](const QByteArray& pattern) {
                           return ::fnmatch(pattern.constData(), name.constData(), 0) == 0;
                       });
}

QStringList SysfsDialupLine::lineInterfaces() const {
    QStringList lines;
    // Entries of /sys/class/net are symbolic links to the device folders;
    // the odd plain file there (bonding_masters) matches no line pattern.
    for (const QString& name : listFolder(m_sysClassNet, DT_REG)) {
        if (isLine(name))
            lines.append(name);
    }
    return lines;
}

bool SysfsDialupLine::upAndRunning(const QString& interfaceName) const {
    const QString folder = m_sysClassNet + '/' + interfaceName + '/';
    bool ok = false;
    const uint flags = readSmallFile(folder + "flags").toUInt(&ok, 0);
    if (!ok || !(flags & IFF_UP))
        return false;
    // sysfs "flags" never carries IFF_RUNNING; the kernel derives it from the
    // operational state, where point-to-point links such as ppp and tun
    // stay "unknown" while they work.
    const QString operstate = readSmallFile(folder + "operstate");
    if (operstate != QLatin1String("up") && operstate != QLatin1String("unknown"))
        return false;
    return readSmallFile(folder + "carrier") != QLatin1String("0");
}

QMap<QString, qint64> SysfsDialupLine::pppdOwners() const {
    QMap<QString, qint64> owners;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const QString& runDir : m_runDirs) {
        for (const QString& folder : {runDir, runDir + QStringLiteral("/pppd")}) {
            for (const QString& file : listFolder(folder, DT_DIR, &seen)) {
                // Only files named as pppd names them are read at all.
                if (!file.endsWith(QLatin1String(".pid")))
                    continue;
                const QString stem = file.chopped(4);
                const bool link = stem.startsWith(QLatin1String("ppp-"));
                if (!link && !isLine(stem))
                    continue;
                const PidFile pidFile = readPidFile(folder + '/' + file);
                QString name = stem;
                if (link && !pidFile.interfaceName.isEmpty()) {
                    // A link pid file: its interface once pppd has one.
                    name = pidFile.interfaceName;
                    if (!isLine(name))
                        continue;
                }
                if (!owners.contains(name) && isLivePppd(pidFile.pid))
                    owners.insert(name, pidFile.pid);
            }
        }
    }
    return owners;
}

QList<DialupConnection> SysfsDialupLine::connections() const {
    const QMap<QString, qint64> owners = pppdOwners();
    QMap<QString, DialupState> states;
    for (const QString& name : lineInterfaces()) {
        if (upAndRunning(name))
            states.insert(name, DialupConnected);
        else
            states.insert(name, owners.contains(name) ? DialupAuthenticating : DialupDisconnected);
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (!states.contains(it.key()))
            states.insert(it.key(), DialupDialling);
    }
    QList<DialupConnection> result;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        result.append({it.key(), it.value()});
    return result;
}

bool SysfsDialupLine::hangUp(const QString& name) {
    const qint64 pid = pppdOwners().value(name);
    if (pid > 0)
        return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
    // Only an interface of our own lines is ever set down.
    if (!isLine(name) || !QFileInfo::exists(m_sysClassNet + '/' + name))
        return false;
    return setInterfaceDown(name);
}

std::optional<QStringList> SysfsDialupLine::watchFolders() const {
    if (m_sysClassNet != QLatin1String("/sys/class/net"))
        return std::nullopt;
    return m_runDirs;
}

DialupCounters SysfsDialupLine::counters() const {
    DialupCounters sum;
    for (const QString& name : lineInterfaces()) {
        const QString statistics = m_sysClassNet + '/' + name + QStringLiteral("/statistics/");
        sum.received += readSmallFile(statistics + "rx_bytes").toULongLong();
        sum.transmitted += readSmallFile(statistics + "tx_bytes").toULongLong();
    }
    return sum;
}

namespace {
DialupLine* current = nullptr;
} // namespace

DialupLine& TheDialupLine() {
    if (current)
        return *current;
    static SysfsDialupLine system;
    return system;
}

void setDialupLine(DialupLine* line) {
    current = line;
}
