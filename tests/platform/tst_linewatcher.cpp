#include "ProgramWarnings.h"
#include "platform/LineWatcher.h"

#include "Namespace.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Set in the copy of this test that runs inside the network namespace: the
// run folder it is to watch.
const char kChildVariable[] = "WENDREL_LINEWATCHER_CHILD";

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

// Whether the watcher speaks about what the kernel already holds: a file
// written or a link changed is queued at once, so the events already waiting
// are all there is to hear; no time is waited.
bool signalledNow(QSignalSpy& spy) {
    spy.clear();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return !spy.isEmpty();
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
    say("unasked", signalledNow(spy));

    TunLine tun;
    if (!tun.isOpen())
        return 2;
    say("created", signalled(spy, 2000));
    say("up", tun.setUp() && signalled(spy, 2000));
    // Nothing of a line: no wake-up.
    writeFile(runDir + "/utmp", "x");
    say("otherFile", signalledNow(spy));
    writeFile(runDir + "/ppp0.pid", "123\n");
    say("pidFile", signalled(spy, 2000));
    tun.close();
    say("gone", signalled(spy, 2000));
    return 0;
}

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
        if (const QString missing = namespaceUnavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const NetworkNamespace ns(QStringLiteral("wendrel-lw"));
        if (!ns.added())
            QSKIP(qPrintable("cannot add a network namespace: " + ns.error()));

        TempHome home;
        const NamespaceChildResult child = runInNamespace(ns, {kChildVariable, home.path()});
        QVERIFY2(child.succeeded, qPrintable(child.output + child.errors));
        QCOMPARE(child.output.split('\n', Qt::SkipEmptyParts),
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
    return runTests(&test, argc, argv);
}

#include "tst_linewatcher.moc"
