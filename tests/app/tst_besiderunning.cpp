#include "Desktop.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "platform/InstanceLock.h"
#include "platform/RegFile.h"

#include <QtTest>

#include <csignal>
#include <memory>

// The real program and the real wendrel-regedit side by side on a desktop of
// their own, their boxes answered as a user answers them: the imports the
// tool makes, the restore the program starts, a lock that cannot be taken.

namespace {

QString builtFile(const QString& name) {
    return qEnvironmentVariable("WENDREL_BIN_DIR") + '/' + name;
}

const QString General = RegFile::ProductKey + "\\General";

// Two users and a setting, as a backup holds them.
const QByteArray TwoUsers = "REGEDIT4\r\n"
                            "\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\General]\r\n"
                            "\"NumberOfUsers\"=dword:00000002\r\n"
                            "\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\Properties]\r\n"
                            "\"HangupTime\"=dword:0000004d\r\n"
                            "\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User1]\r\n"
                            "\"Login Name\"=\"Restored\"\r\n"
                            "\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User2]\r\n"
                            "\"Login Name\"=\"Imported\"\r\n"
                            "\r\n";

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool lockHeld() {
    InstanceLock probe;
    return probe.acquire() == InstanceLock::State::HeldByOther;
}

struct Stored {
    int users = -1;
    int hangupTime = -1;
    QString first, second;
};

// What the database holds of TwoUsers: read beside a program that may run,
// whose journal is left alone.
Stored readStored(const QString& database) {
    Stored s;
    std::unique_ptr<RegistryStore> store =
        RegistryStore::open(database, RegistryStore::OpenMode::ExistingOnly).store;
    store->keepJournalOnClose(true);
    if (const auto v = store->readValue(General, "NumberOfUsers"))
        s.users = v->dword;
    if (const auto v = store->readValue(RegFile::ProductKey + "\\Properties", "HangupTime"))
        s.hangupTime = v->dword;
    if (const auto v = store->readValue(RegFile::ProductKey + "\\User1", "Login Name"))
        s.first = v->text;
    if (const auto v = store->readValue(RegFile::ProductKey + "\\User2", "Login Name"))
        s.second = v->text;
    return s;
}

} // namespace

class TestBesideRunning : public QObject {
    Q_OBJECT
    std::unique_ptr<Desktop> desktop;

    // A box of that caption (window name) shown by that process, or by any
    // other than it when pid is negative.
    QString boxOf(const QString& caption, qint64 pid) const {
        QStringList boxes = desktop->search({"--onlyvisible", "--name", '^' + caption + '$'});
        const QStringList own =
            desktop->search({"--onlyvisible", "--pid", QString::number(qAbs(pid))});
        for (const QString& box : boxes)
            if (own.contains(box) == (pid > 0))
                return box;
        return {};
    }

    // Return on it: the default button (Yes of Yes and No).
    void answer(const QString& box) const {
        desktop->run("xdotool", {"windowactivate", "--sync", box});
        desktop->run("xdotool", {"key", "Return"});
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = desktop->environment();
        env.insert("PATH", qEnvironmentVariable("WENDREL_BIN_DIR") + ':' + env.value("PATH"));
        return env;
    }

private slots:
    void initTestCase() {
        if (const QString missing = Desktop::missingTools(Desktop::WindowManagerOnly);
            !missing.isEmpty())
            QSKIP(qPrintable(missing));
        desktop = std::make_unique<Desktop>(Desktop::WindowManagerOnly);
        QVERIFY2(desktop->started(), qPrintable(desktop->error()));
    }
    void cleanupTestCase() { desktop.reset(); }

    // Both forms of the import are refused while the program runs, in plain
    // words and with a status that says so, and change nothing; the program
    // then ends the usual way (settings and the backup written), and the
    // same file imported afterwards is there whole.
    void nothingImportedBesideTheProgramIsLost() {
        TempHome home;
        const QString file = home.file("users.reg");
        QVERIFY(writeFile(file, TwoUsers));
        const QString database = home.file("wendrel.db");
        // The program has a user of its own.
        QVERIFY(writeFile(home.file("own.reg"),
                          "REGEDIT4\r\n\r\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\General]\r\n"
                          "\"NumberOfUsers\"=dword:00000001\r\n\r\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User1]\r\n"
                          "\"Login Name\"=\"Own\"\r\n\r\n"));
        QCOMPARE(QProcess::execute(builtFile("wendrel-regedit"), {"/s", home.file("own.reg")}), 0);
        QProcessEnvironment offscreen = environment();
        offscreen.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(offscreen);
        program.start(builtFile("wendrel"), {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10'000);
        const QString refusal = "Wendrel is running. Close Wendrel before importing into its "
                                "database " +
                                database + '.';
        // The whole product key, as the tool exports it beside the program.
        const auto exported = [&] {
            const QString out = home.file("now.reg");
            QProcess tool;
            tool.start(builtFile("wendrel-regedit"), {"/E", out, RegFile::ProductKey});
            return tool.waitForFinished(30'000) && tool.exitCode() == 0 ? readAll(out)
                                                                        : QByteArray();
        };
        const QByteArray before = exported();
        QVERIFY(before.startsWith("REGEDIT4"));

        QProcess silent;
        silent.start(builtFile("wendrel-regedit"), {"/s", file});
        QVERIFY(silent.waitForFinished(30'000));
        QCOMPARE(silent.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(silent.readAllStandardError()),
                 "wendrel-regedit: " + refusal + '\n');

        QProcess asking;
        asking.setProcessEnvironment(environment());
        asking.start(builtFile("wendrel-regedit"), {file});
        QVERIFY(asking.waitForStarted());
        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = boxOf("Error", asking.processId())).isEmpty(), 15'000);
        // An error box's text is logged as it is shown.
        QVERIFY2(asking.readAllStandardError().contains(refusal.toLocal8Bit()),
                 "the box does not say that Wendrel is running");
        answer(box);
        QVERIFY(asking.waitForFinished(10'000));
        QCOMPARE(asking.exitCode(), 1);

        QCOMPARE(exported(), before);

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(10'000));
        QCOMPARE(program.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.file("Wendrel Backup Database.reg")), 10'000);

        QProcess after;
        after.start(builtFile("wendrel-regedit"), {"/s", file});
        QVERIFY(after.waitForFinished(30'000));
        QCOMPARE(after.exitCode(), 0);
        const Stored s = readStored(database);
        QCOMPARE(s.users, 2);
        QCOMPARE(s.hangupTime, 77);
        QCOMPARE(s.first, QString("Restored"));
        QCOMPARE(s.second, QString("Imported"));
    }

    // Started with a data folder relative to its working folder, the
    // program's restore fills the program's own database: the tool it
    // starts (in the data folder) is given the absolute folder. The tool's
    // question is answered while the program's last box is still open, so
    // it waits for the program to end.
    void aRelativeDataFolderIsRestoredIntoItsOwnDatabase() {
        TempHome home;
        const QString data = home.file("rel data");
        QVERIFY(QDir().mkdir(data));
        qputenv("WENDREL_HOME", QFile::encodeName(data)); // where this test looks for the lock
        QVERIFY(writeFile(data + "/Wendrel Backup Database.reg", TwoUsers));
        QProcessEnvironment env = environment();
        env.insert("WENDREL_HOME", "rel data");
        const auto start = [&](QProcess& program) {
            program.setProcessEnvironment(env);
            program.setWorkingDirectory(home.path());
            program.start(builtFile("wendrel"), {});
            return program.waitForStarted();
        };

        QProcess program;
        QVERIFY(start(program));
        QString offer;
        QTRY_VERIFY_WITH_TIMEOUT(!(offer = boxOf("Confirm", program.processId())).isEmpty(),
                                 15'000);
        answer(offer); // Yes, restore
        QString question;
        QTRY_VERIFY_WITH_TIMEOUT(!(question = boxOf("Confirm", -program.processId())).isEmpty(),
                                 15'000);
        QString closing;
        QTRY_VERIFY_WITH_TIMEOUT(!(closing = boxOf("Information", program.processId())).isEmpty(),
                                 15'000);
        answer(question); // Yes, import
        QTest::qWait(500);
        answer(closing);
        QVERIFY(program.waitForFinished(10'000));
        QCOMPARE(program.exitCode(), 0);
        QString done;
        QTRY_VERIFY_WITH_TIMEOUT(!(done = boxOf("Information", -program.processId())).isEmpty(),
                                 15'000);
        answer(done);
        QTRY_VERIFY_WITH_TIMEOUT(boxOf("Information", -program.processId()).isEmpty(), 10'000);

        QVERIFY(!QFileInfo::exists(data + "/rel data"));
        const Stored restored = readStored(data + "/wendrel.db");
        QCOMPARE(restored.users, 2);
        QCOMPARE(restored.second, QString("Imported"));

        // The next start asks nothing and keeps the users.
        QProcess next;
        QVERIFY(start(next));
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 10'000);
        QTest::qWait(2000);
        QCOMPARE(boxOf("Confirm", next.processId()), QString());
        QCOMPARE(next.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(10'000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(QFile::exists(data + "/Wendrel Backup Database.reg"));
        QCOMPARE(readStored(data + "/wendrel.db").users, 2);
    }

    // Only another copy ends a start quietly: a lock file that cannot be
    // opened is told, naming it and why, and no copy runs on the database.
    void aLockThatCannotBeTakenStopsEveryCopy() {
        TempHome home;
        const QString lockFile = home.file("wendrel.lock");
        QVERIFY(QDir().mkdir(lockFile));
        QProcess copies[2];
        for (QProcess& copy : copies) {
            copy.setProcessEnvironment(environment());
            copy.start(builtFile("wendrel"), {});
            QVERIFY(copy.waitForStarted());
        }
        for (QProcess& copy : copies) {
            QString box;
            QTRY_VERIFY_WITH_TIMEOUT(!(box = boxOf("Error", copy.processId())).isEmpty(), 15'000);
            // An error box's text is logged as it is shown.
            const QString told = QString::fromLocal8Bit(copy.readAllStandardError());
            QVERIFY2(told.contains("Wendrel cannot start. The lock file " + lockFile +
                                   " could not be used: Is a directory."),
                     qPrintable(told));
            answer(box);
            QVERIFY(copy.waitForFinished(10'000));
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy.exitCode(), 1);
        }
        QVERIFY(!QFile::exists(home.file("wendrel.db")));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestBesideRunning)
#include "tst_besiderunning.moc"
