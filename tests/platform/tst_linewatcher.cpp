#include "platform/LineWatcher.h"

#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Set in the copy of this test that runs inside the network namespace: the
// run folder it is to watch.
const char kChildVariable[] = "WENDREL_LINEWATCHER_CHILD";

QString findIp() {
    QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (ip.isEmpty())
        ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin"});
    return ip;
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

// Whether the watcher speaks within Ms of now (signals already given are
// forgotten first).
bool signalled(QSignalSpy& spy, int ms) {
    spy.clear();
    return spy.wait(ms) || !spy.isEmpty();
}

int openTun(const char* name) {
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &request) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// ---- the copy running inside the namespace, where no other interface
// changes: what the watcher said after each step, on stdout ----
int runChild(const QString& runDir) {
    QTextStream out(stdout);
    const auto say = [&](const char* key, bool value) {
        out << key << '=' << (value ? "yes" : "no") << Qt::endl;
    };
    LineWatcher watcher({runDir});
    QSignalSpy spy(&watcher, &LineWatcher::changed);
    say("active", watcher.isActive());
    say("unasked", signalled(spy, 300));

    const int tun = openTun("ppp0");
    if (tun < 0)
        return 2;
    say("created", signalled(spy, 2000));
    say("up",
        QProcess::execute(findIp(), {"link", "set", "ppp0", "up"}) == 0 && signalled(spy, 2000));
    // Nothing of a line: no wake-up.
    writeFile(runDir + "/utmp", "x");
    say("otherFile", signalled(spy, 300));
    writeFile(runDir + "/ppp0.pid", "123\n");
    say("pidFile", signalled(spy, 2000));
    ::close(tun);
    say("gone", signalled(spy, 2000));
    return 0;
}

// Adds a network namespace and deletes it again whatever happens.
class Namespace {
public:
    Namespace(QString ip, QString name) : m_ip(std::move(ip)), m_name(std::move(name)) {
        m_added = QProcess::execute(m_ip, {"netns", "add", m_name}) == 0;
    }
    ~Namespace() {
        if (m_added)
            QProcess::execute(m_ip, {"netns", "del", m_name});
    }
    bool added() const { return m_added; }
    QString name() const { return m_name; }

private:
    QString m_ip;
    QString m_name;
    bool m_added = false;
};

} // namespace

class TestLineWatcher : public QObject {
    Q_OBJECT

private slots:
    // pppd's pid files say a line is dialling before any interface exists,
    // also in the "pppd" subfolder that newer pppd makes on its first start.
    void pidFilesInTheRunFolders() {
        TempHome home;
        const QString run = home.file("run");
        QVERIFY(QDir().mkpath(run));
        LineWatcher watcher({run, home.file("missing")});
        QVERIFY(watcher.isActive());
        QSignalSpy spy(&watcher, &LineWatcher::changed);

        writeFile(run + "/ppp-isp.pid", "123\n");
        QVERIFY(signalled(spy, 2000));
        QVERIFY(QDir().mkpath(run + "/pppd"));
        QVERIFY(signalled(spy, 2000));
        writeFile(run + "/pppd/ppp0.pid", "123\n");
        QVERIFY(signalled(spy, 2000));
        QVERIFY(QFile::remove(run + "/pppd/ppp0.pid"));
        QVERIFY(signalled(spy, 2000));
        // A pid file moved into place, as some daemons write them.
        writeFile(home.file("ppp1.pid"), "123\n");
        QVERIFY(QFile::rename(home.file("ppp1.pid"), run + "/ppp1.pid"));
        QVERIFY(signalled(spy, 2000));
    }

    // A tun device named ppp0 in a private network namespace: the kernel's
    // own interface messages.
    void interfacesInNetworkNamespace() {
        if (::geteuid() != 0)
            QSKIP("needs root to create a network namespace and a tun device");
        const QString ip = findIp();
        if (ip.isEmpty())
            QSKIP("needs iproute2's ip");
        if (!QFileInfo::exists("/dev/net/tun"))
            QSKIP("needs /dev/net/tun");
        const Namespace ns(ip, QStringLiteral("wendrel-lw-%1-%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QRandomGenerator::global()->bounded(1'000'000)));
        if (!ns.added())
            QSKIP("cannot add a network namespace");

        TempHome home;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, home.path());
        child.setProcessEnvironment(environment);
        child.start(ip, {"netns", "exec", ns.name(), QCoreApplication::applicationFilePath()});
        const bool finished = child.waitForFinished(30000);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY2(finished && child.exitCode() == 0,
                 qPrintable(output + QString::fromLocal8Bit(child.readAllStandardError())));
        QCOMPARE(output.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"active=yes", "unasked=no", "created=yes", "up=yes", "otherFile=no",
                              "pidFile=yes", "gone=yes"}));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(qEnvironmentVariable(kChildVariable));
    TestLineWatcher test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linewatcher.moc"
