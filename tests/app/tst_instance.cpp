#include "ChildRun.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "platform/InstanceLock.h"

#include <QtTest>

#include <csignal>
#include <sys/stat.h>

// The real program, started twice.
class TestInstance : public QObject {
    Q_OBJECT

    static QString program() { return qEnvironmentVariable("WENDREL_BIN_DIR") + "/wendrel"; }

    // The process sleeps in the kernel (as between two tries at the lock).
    static bool sleeping(const QProcess& process) {
        QFile wchan(QString("/proc/%1/wchan").arg(process.processId()));
        return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("nanosleep");
    }

    static bool lockHeld() {
        InstanceLock probe;
        return probe.acquire() == InstanceLock::State::HeldByOther;
    }

private slots:
    // The lock guards the database: a copy on the same data folder ends at
    // once even when it was given a runtime folder of its own (another log-in
    // of the same account, a terminal beside the desktop).
    void aSecondCopyEndsAtOnceAndAKilledCopyFreesTheLock_data() {
        QTest::addColumn<bool>("ownRuntimeFolder");
        QTest::newRow("same runtime folder") << false;
        QTest::newRow("another runtime folder") << true;
    }
    void aSecondCopyEndsAtOnceAndAKilledCopyFreesTheLock() {
        QFETCH(bool, ownRuntimeFolder);
        TempHome home;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QProcess first;
        first.start(program(), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10000);

        QTemporaryDir otherRuntime(testTempTemplate(QStringLiteral("runtime")));
        QVERIFY(otherRuntime.isValid());
        QProcess second;
        if (ownRuntimeFolder) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_RUNTIME_DIR", otherRuntime.path());
            second.setProcessEnvironment(env);
        }
        QElapsedTimer timer;
        timer.start();
        second.start(program(), {});
        QVERIFY(second.waitForFinished(5000));
        QVERIFY2(timer.elapsed() < 3000, "the second copy did not end at once");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        InstanceLock lock;
        QCOMPARE(lock.acquire(), InstanceLock::State::Acquired);
    }

    // A restart's new copy waits for the ending one to let go of the lock.
    void aRestartedCopyWaitsForTheOldOne() {
        TempHome home;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QProcess first;
        first.start(program(), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10000);

        QProcess restarted;
        restarted.start(program(), {"QuitReload"});
        QVERIFY(restarted.waitForStarted());
        // Asleep between its tries at the lock: still waiting, not gone.
        QTRY_VERIFY_WITH_TIMEOUT(sleeping(restarted), 10000);

        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10000); // the restarted copy holds it now
        QCOMPARE(restarted.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(restarted.processId()), SIGKILL);
        QVERIFY(restarted.waitForFinished(5000));
    }

    // SIGTERM and SIGINT ask the program to close, SIGHUP ends the desktop
    // session: each tidies up (settings, start-up entry, backup) and ends.
    void endingSignalsTidyUp_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void endingSignalsTidyUp() {
        QFETCH(int, signalNumber);
        TempHome home;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QProcess running;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", qEnvironmentVariable("WENDREL_BIN_DIR") + ':' + env.value("PATH"));
        running.setProcessEnvironment(env);
        running.start(program(), {});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10000);
        ::kill(static_cast<pid_t>(running.processId()), signalNumber);
        QVERIFY(running.waitForFinished(10000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QCOMPARE(programWarnings(running.readAllStandardError()), QStringList());
        QVERIFY(QFile::exists(home.file("autostart/wendrel.desktop")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.file("Wendrel Backup Database.reg")), 10000);
    }

    // A file that looks damaged to the registry tool is the evidence of a
    // running program's database, not one to set aside: the tool says that
    // Wendrel is running and changes nothing, exporting or importing.
    void theToolNeverSetsARunningProgramsDatabaseAside_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("export") << "/E";
        QTest::newRow("import") << "/s";
    }
    void theToolNeverSetsARunningProgramsDatabaseAside() {
        QFETCH(QString, form);
        TempHome home;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QProcess running;
        running.start(program(), {});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10000);
        const QString db = home.file("wendrel.db");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(db + "-shm"), 10000);
        const auto inode = [](const QString& file) {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
        };
        const ino_t before = inode(db);
        {
            QFile header(db);
            QVERIFY(header.open(QIODevice::ReadWrite));
            QCOMPARE(header.write("no database here"), 16);
        }
        QFile file(home.file("some.reg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\General]"
                   "\r\n\"NumberOfUsers\"=dword:00000001\r\n\r\n");
        file.close();

        QProcess tool;
        tool.start(qEnvironmentVariable("WENDREL_BIN_DIR") + "/wendrel-regedit",
                   form == "/E" ? QStringList{"/E", home.file("out.reg"),
                                              "HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel"}
                                : QStringList{"/s", file.fileName()});
        QVERIFY(tool.waitForFinished(30000));
        const QString told = QString::fromLocal8Bit(tool.readAllStandardError());
        QVERIFY2(tool.exitCode() != 0, qPrintable(told));
        QVERIFY2(told.startsWith("wendrel-regedit: Wendrel is running."), qPrintable(told));
        QCOMPARE(inode(db), before);
        QVERIFY(QFile::exists(db + "-shm"));
        QCOMPARE(QDir(home.path()).entryList({"wendrel.db.damaged-*"}), QStringList());
        QFile header(db);
        QVERIFY(header.open(QIODevice::ReadOnly));
        QCOMPARE(header.read(16), QByteArray("no database here"));
        QCOMPARE(running.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(running.processId()), SIGKILL);
        QVERIFY(running.waitForFinished(5000));
    }

    // The tool's import is short: a program started meanwhile waits for it
    // rather than end as if another copy ran.
    void aProgramStartedDuringAnImportWaitsForIt() {
        TempHome home;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        InstanceLock import(InstanceLock::Holder::Tool);
        QCOMPARE(import.acquire(), InstanceLock::State::Acquired);
        QProcess started;
        started.start(program(), {});
        QVERIFY(started.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sleeping(started), 10000);
        QTest::qWait(500);
        QCOMPARE(started.state(), QProcess::Running);
        import.release();
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10000);
        QCOMPARE(started.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(started.processId()), SIGKILL);
        QVERIFY(started.waitForFinished(5000));
    }

    void twoLocksInOneProcessConflict() {
        TempHome home;
        InstanceLock a, b;
        QCOMPARE(a.acquire(), InstanceLock::State::Acquired);
        QCOMPARE(b.acquire(), InstanceLock::State::HeldByOther);
        a.release();
        QCOMPARE(b.acquireWithin(1000), InstanceLock::State::Acquired);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
