#include "../core/LineDoubles.h"
#include "ExportTargets.h"
#include "LoopHookWindows.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/AppWindows.h"
#include "core/GlobalUnit.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "monitor/MainApp.h"
#include "platform/DataFolder.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

// The whole program, in-process with its real windows and message loop, on
// a data folder that is a small tmpfs: the disk fills in the middle of a
// session. The tmpfs lives in a private mount namespace, so the outer test
// runs this executable again under unshare.

namespace {

const char kChildVariable[] = "WENDREL_FULLDISK_CHILD";

// Runs the whole program on Windows; one that never ends fails the run.
int runProgram(LoopHookWindows& windows) {
    setAppWindows(&windows);
    const auto unset = qScopeGuard([] { setAppWindows(nullptr); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { qFatal("the program did not end"); });
    watchdog.start(60'000);
    return RunProgram({});
}

// A small tmpfs in a temporary folder, in the mount namespace the child
// runs in, made the program's data folder; unmounted again when it goes.
// The disk it fills is meant to refuse writes, each with its warning.
class DataTmpfs {
public:
    DataTmpfs() : m_dir(testTempTemplate("fulldisk-data")) {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            "size=2m,mode=0700") == 0;
        if (!m_mounted) {
            m_error = QString::fromLocal8Bit(strerror(errno));
            return;
        }
        qputenv("WENDREL_HOME", QFile::encodeName(m_dir.path()));
    }
    ~DataTmpfs() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    DataTmpfs(const DataTmpfs&) = delete;
    DataTmpfs& operator=(const DataTmpfs&) = delete;
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
    const ExpectedWarning m_full{
        "wendrel.store", QRegularExpression("^A write was refused: .*database or disk is full")};
};

QString recorded(const QString& field) {
    QString value;
    ReadRegString("Session1-" + field, SessionRecordKey(SessionDate), value);
    return value;
}

int sessionsRecorded() {
    int sessions = 0;
    ReadRegInteger("NumberOfSessions", SessionRecordKey(SessionDate), sessions);
    return sessions;
}

// The database as the program left it, opened again for the reads above
// while it lives.
class ReopenedStore {
public:
    ReopenedStore() : m_opened(RegistryStore::open(DataFolder::databaseFile())) {
        RegistryObject = m_opened.store.get();
    }
    ~ReopenedStore() { RegistryObject = nullptr; }
    ReopenedStore(const ReopenedStore&) = delete;
    ReopenedStore& operator=(const ReopenedStore&) = delete;
    QString setAsideName() const { return m_opened.setAsideName; }

private:
    RegistryStore::OpenResult m_opened;
};

// A user who logs on at start, a tariff for the whole day, and nothing that
// would open a window or start a program; in the database of WENDREL_HOME.
bool seedDatabase() {
    if (!OpenDatabase())
        return false;
    writeTariffedUser();
    WriteRegInteger("NumberOfUsers", "General", 1);
    WriteRegInteger("PreviousUser", "General", 1);
    WriteRegString("Account Type", "User1", "Monthly");
    WriteRegString("Bill Date", "User1", DateToStr(QDate::currentDate().addDays(-3)));
    for (const char* off : {"ShowSplashForm", "ShowTipForm", "AutoClockCorrect", "CheckClockTamper",
                            "PlaySoundOnConnect", "PlaySoundOnDisconnect", "LoadAtStartUp",
                            "ProgramRunOnFullConnect", "PromptOnExit"})
        WriteRegBool(off, "Properties", false);
    WriteRegBool("DontBackupDatabase", "Properties", true);
    WriteRegBool("AllowToBeExited", "Properties", true);
    WriteRegInteger("ModemCorrectionFactor", "Properties", 0);
    CloseDatabase();
    ResetRunTimeState();
    return true;
}

} // namespace

// ---- inside the mount namespace ----

class TestFullDiskRun : public QObject {
    Q_OBJECT
public:
    RecordingMessages* messages = nullptr;

private slots:
    void theDiskFillsInTheMiddleOfASession() {
        TempHome home;
        const DataTmpfs data;
        QVERIFY2(data.mounted(), qPrintable(data.error()));
        // The program ends on the full disk: the session's last record cannot be written.
        const ExpectedWarning lost("wendrel.session",
                                   QRegularExpression("^The record of a session of user 1 .* "
                                                      "could not be written and is lost[.]$"));

        QVERIFY(seedDatabase());

        FakeLine line;
        line.setState(DialupConnected);
        QString onlineBeforeFull;
        LoopHookWindows windows;
        windows.inLoop = [&] {
            const auto end = qScopeGuard([] { ::kill(::getpid(), SIGTERM); });
            QTRY_VERIFY_WITH_TIMEOUT(SessionOpen, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(recorded("Time Online").toInt() >= 2, 10000);
            QVERIFY(fillDisk(data.filePath("filler")) >= 0);
            onlineBeforeFull = recorded("Time Online");
            QTRY_VERIFY_WITH_TIMEOUT(!messages->boxes.isEmpty(), 10000);
            QVERIFY(SessionOpen); // timed on in memory
            // The close request below ends the program all the same.
        };
        QCOMPARE(runProgram(windows), 0);
        QVERIFY(!SessionOpen);

        // Told once, in plain words, naming the file.
        QCOMPARE(messages->texts(),
                 QStringList{"Wendrel can't write to its database, " + DataFolder::databaseFile() +
                             ": the disk is full.\r\rSessions are not recorded until it can."});

        // The records written before the disk filled are there and sound.
        QVERIFY(QFile::remove(data.filePath("filler")));
        const ReopenedStore stored;
        QCOMPARE(stored.setAsideName(), QString());
        QCOMPARE(sessionsRecorded(), 1);
        QVERIFY(recorded("Time Online").toInt() >= onlineBeforeFull.toInt());
        QVERIFY(onlineBeforeFull.toInt() >= 2);
        QCOMPARE(recorded("Start Time").size(), 8);
    }

    // The box that says the disk is full stays open while the session goes
    // on: the tick runs behind it, and once space is freed the record
    // catches up with the session while the box is still up. A close
    // request then ends the program from inside the box, and the record
    // holds the session's true time online and cost.
    void theRecordCatchesUpBehindTheOpenBox() {
        TempHome home;
        const DataTmpfs data;
        QVERIFY2(data.mounted(), qPrintable(data.error()));
        QVERIFY(seedDatabase());

        FakeLine line;
        line.setState(DialupConnected);
        int secondsAtBox = -1;
        bool caughtUp = false;
        int finalSeconds = -1;
        double finalCost = -1;
        messages->whileOpen = [&](const RecordingMessages::Box&) {
            // Whatever fails here, the program ends.
            const auto end = qScopeGuard([] {
                if (SessionOpen)
                    ::kill(::getpid(), SIGTERM);
            });
            secondsAtBox = SessionSeconds;
            QTRY_VERIFY_WITH_TIMEOUT(SessionSeconds >= secondsAtBox + 2, 10000);
            QVERIFY(QFile::remove(data.filePath("filler")));
            QTRY_VERIFY_WITH_TIMEOUT(recorded("Time Online").toInt() >= secondsAtBox + 3, 10000);
            caughtUp = true;
            ::kill(::getpid(), SIGTERM);
            QTRY_VERIFY_WITH_TIMEOUT(!SessionOpen, 10000);
            finalSeconds = SessionSeconds;
            finalCost = SessionCost;
        };
        const auto noBox = qScopeGuard([&] { messages->whileOpen = nullptr; });
        LoopHookWindows windows;
        windows.inLoop = [&] {
            const auto end = qScopeGuard([] {
                if (SessionOpen)
                    ::kill(::getpid(), SIGTERM);
            });
            QTRY_VERIFY_WITH_TIMEOUT(SessionOpen, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(recorded("Time Online").toInt() >= 2, 10000);
            QVERIFY(fillDisk(data.filePath("filler")) >= 0);
            QTRY_VERIFY_WITH_TIMEOUT(!messages->boxes.isEmpty(), 10000);
        };
        QCOMPARE(runProgram(windows), 0);
        QVERIFY(!SessionOpen);
        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY(caughtUp);
        QVERIFY(finalSeconds >= secondsAtBox + 3);

        const ReopenedStore stored;
        QCOMPARE(stored.setAsideName(), QString());
        QCOMPARE(recorded("Time Online"), QString::number(finalSeconds));
        QCOMPARE(recorded("Cost"), FloatToStr(finalCost));
    }

    // The line drops while the disk is full: the session's last record is
    // refused. Once space is freed, the program writes it by itself, with
    // the session's whole time online and cost, while it goes on running.
    void theLastRecordIsWrittenOnceSpaceIsFreed() {
        TempHome home;
        const DataTmpfs data;
        QVERIFY2(data.mounted(), qPrintable(data.error()));
        QVERIFY(seedDatabase());

        FakeLine line;
        line.setState(DialupConnected);
        int finalSeconds = -1;
        double finalCost = -1;
        QString writtenWhileRunning;
        LoopHookWindows windows;
        windows.inLoop = [&] {
            const auto end = qScopeGuard([] { ::kill(::getpid(), SIGTERM); });
            QTRY_VERIFY_WITH_TIMEOUT(SessionOpen, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(recorded("Time Online").toInt() >= 2, 10000);
            QVERIFY(fillDisk(data.filePath("filler")) >= 0);
            QTRY_VERIFY_WITH_TIMEOUT(!messages->boxes.isEmpty(), 10000);
            const int secondsAtBox = SessionSeconds;
            QTRY_VERIFY_WITH_TIMEOUT(SessionSeconds >= secondsAtBox + 2, 10000);
            line.drop();
            QTRY_VERIFY_WITH_TIMEOUT(!SessionOpen, 10000);
            finalSeconds = SessionSeconds;
            finalCost = SessionCost;
            QVERIFY(recorded("Time Online").toInt() < finalSeconds);
            QVERIFY(QFile::remove(data.filePath("filler")));
            QTRY_COMPARE_WITH_TIMEOUT(recorded("Time Online"), QString::number(finalSeconds),
                                      10000);
            writtenWhileRunning = recorded("Time Online");
        };
        QCOMPARE(runProgram(windows), 0);
        QCOMPARE(writtenWhileRunning, QString::number(finalSeconds));
        QCOMPARE(messages->boxes.size(), 1);

        const ReopenedStore stored;
        QCOMPARE(stored.setAsideName(), QString());
        QCOMPARE(sessionsRecorded(), 1);
        QCOMPARE(recorded("Time Online"), QString::number(finalSeconds));
        QCOMPARE(recorded("Cost"), FloatToStr(finalCost));
    }

    // The line comes up while the disk is full: the session opens all the
    // same and is timed from then. Once space is freed its record is
    // written from its real start, not from when writes resumed.
    void aSessionThatStartsOnAFullDiskCountsFromItsStart() {
        TempHome home;
        const DataTmpfs data;
        QVERIFY2(data.mounted(), qPrintable(data.error()));
        QVERIFY(seedDatabase());

        FakeLine line;
        QString startText;
        int secondsAtFree = -1;
        int finalSeconds = -1;
        LoopHookWindows windows;
        windows.inLoop = [&] {
            const auto end = qScopeGuard([] { ::kill(::getpid(), SIGTERM); });
            QVERIFY(fillDisk(data.filePath("filler")) >= 0);
            // The journal may still have room: write until the store refuses.
            bool refused = false;
            for (int n = 0; n < 10000 && !refused; ++n) {
                try {
                    WriteRegString("Probe", "Properties", QString(4000, QChar('x' + n % 2)));
                } catch (const RegistryError&) {
                    refused = true;
                }
            }
            QVERIFY(refused);
            line.setState(DialupConnected);
            QTRY_VERIFY_WITH_TIMEOUT(SessionOpen, 10000);
            startText = FormatDateTime("hh:nn:ss", TheClock().toLocal(SessionStartTime));
            QTRY_VERIFY_WITH_TIMEOUT(!messages->boxes.isEmpty(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(SessionSeconds >= 4, 10000);
            QCOMPARE(recorded("Start Time"), QString()); // nothing written yet
            secondsAtFree = SessionSeconds;
            QVERIFY(QFile::remove(data.filePath("filler")));
            QTRY_VERIFY_WITH_TIMEOUT(recorded("Time Online").toInt() >= secondsAtFree, 10000);
            line.drop();
            QTRY_VERIFY_WITH_TIMEOUT(!SessionOpen, 10000);
            finalSeconds = SessionSeconds;
        };
        QCOMPARE(runProgram(windows), 0);
        QCOMPARE(messages->boxes.size(), 1);

        const ReopenedStore stored;
        QCOMPARE(stored.setAsideName(), QString());
        QCOMPARE(sessionsRecorded(), 1);
        QCOMPARE(recorded("Start Time"), startText);
        QCOMPARE(recorded("Time Online"), QString::number(finalSeconds));
        QVERIFY(finalSeconds > secondsAtFree);
    }
};

// ---- outside: the mount namespace ----

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void theDiskFillsInTheMiddleOfASession_data() {
        QTest::addColumn<QString>("run");
        QTest::newRow("box answered") << "theDiskFillsInTheMiddleOfASession";
        QTest::newRow("box held open") << "theRecordCatchesUpBehindTheOpenBox";
        QTest::newRow("line drops on a full disk") << "theLastRecordIsWrittenOnceSpaceIsFreed";
        QTest::newRow("line comes up on a full disk")
            << "aSessionThatStartsOnAFullDiskCountsFromItsStart";
    }
    void theDiskFillsInTheMiddleOfASession() {
        QFETCH(QString, run);
        if (::geteuid() != 0)
            QSKIP("a tmpfs in a private mount namespace needs root");
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("needs unshare (package util-linux)");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(unshare, {"--mount", "--propagation", "private",
                              QCoreApplication::applicationFilePath(), run});
        QVERIFY(child.waitForStarted());
        const bool finished = child.waitForFinished(90'000);
        if (!finished)
            child.kill();
        const QString output =
            QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        if (output.contains("unshare failed"))
            QSKIP(qPrintable("no private mount namespace here: " + output.trimmed()));
        QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                     output.contains("PASS   : TestFullDiskRun::" + run),
                 qPrintable(output));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        qunsetenv(kChildVariable);
        WendrelApplication app(argc, argv);
        RecordingMessages messages;
        ProgramLayers layers(app, &messages);
        TestFullDiskRun test;
        test.messages = &messages;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestFullDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_fulldisk.moc"
