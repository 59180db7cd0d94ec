#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Programs.h"
#include "core/Registry.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>

namespace {

// A program that notes its pid and folder, then runs until SIGTERM, which
// it notes too.
// SIGWINCH is a marker the test sends: the shell runs its traps in the order
// of the signals' numbers, so once the mark is written a SIGTERM sent before
// it has been handled too.
const QByteArray WaitingScript = "#!/bin/sh\n"
                                 "trap 'echo term > \"$0.term\"; exit 0' TERM\n"
                                 "trap 'echo mark > \"$0.mark\"' WINCH\n"
                                 "pwd > \"$0.cwd\"\n"
                                 "echo $$ > \"$0.pid\"\n"
                                 "while :; do sleep 0.05; done\n";
const QByteArray ExitingScript = "#!/bin/sh\nexit 0\n";

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Whether the waiting program has been asked to quit, known for certain: a
// marker signal sent now is handled after any earlier SIGTERM.
bool askedToQuit(const QString& program, qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), SIGWINCH) != 0)
        return true; // gone
    if (!QTest::qWaitFor([&] { return readFile(program + ".mark") == "mark"; }, 10000))
        return true; // ended before it could mark
    return QFile::exists(program + ".term");
}

// Looks without collecting: true when pid is no child of ours any more,
// neither running nor a zombie.
bool collected(qint64 pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 &&
           errno == ECHILD;
}

} // namespace

class TestPrograms : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    QList<qint64> toKill;

    QString writeProgram(const QString& relativePath, const QByteArray& text,
                         bool executable = true) {
        const QString path = db->home().file(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text);
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        f.setPermissions(p);
        return path;
    }
    void setPrograms(const QList<QPair<QString, bool>>& programs) {
        WriteRegInteger("NumberOfPrograms", "User1", programs.size());
        for (int i = 0; i < programs.size(); ++i) {
            const QString key = QStringLiteral("User1\\Programs%1").arg(i + 1);
            WriteRegString("Filename", key, programs[i].first);
            WriteRegBool("AutoProgramClose", key, programs[i].second);
        }
    }
    // The pid a started waiting script noted, once it is up.
    qint64 startedPid(const QString& script) {
        if (!QTest::qWaitFor([&] { return !readFile(script + ".pid").isEmpty(); }, 5000))
            return 0;
        const qint64 pid = readFile(script + ".pid").toLongLong();
        toKill << pid;
        return pid;
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        CurrentUser = 1;
    }
    void cleanup() {
        // Programs left running on purpose end here; only while uncollected
        // is a pid still surely theirs.
        for (qint64 pid : std::as_const(toKill))
            if (!collected(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        toKill.clear();
        db.reset();
        core.reset();
    }

    // A program is added whole or not at all: refused at its last value,
    // the list stays as it was.
    void anAddRefusedHalfWayLeavesTheProgramsAsTheyWere() {
        setPrograms({{"/bin/first", false}});
        {
            RefusedWrites refused(db->store(), "AutoProgramClose");
            QVERIFY_THROWS_EXCEPTION(RegistryError, AddProgram("/bin/second"));
        }
        int count = 0;
        QVERIFY(ReadRegInteger("NumberOfPrograms", "User1", count));
        QCOMPARE(count, 1);
        QVERIFY(!db->store().keyExists(ProductPath("User1\\Programs2")));
        QCOMPARE(AddProgram("/bin/second"), 2);
        QCOMPARE(ProgramFileName(2), QString("/bin/second"));
    }

    void programsThatCannotStartAreSkipped_data() {
        QTest::addColumn<QString>("second");
        QTest::newRow("missing file") << "gone/nothing.sh";
        QTest::newRow("not executable") << "plain.sh";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("no file name") << "";
        // Made a runnable script, as a program could be: never run.
        QTest::newRow("the database's lock") << "wendrel.lock";
    }
    void programsThatCannotStartAreSkipped() {
        QFETCH(QString, second);
        const QString first = writeProgram("a/first.sh", WaitingScript);
        const QString third = writeProgram("b/third.sh", WaitingScript);
        writeProgram("plain.sh", WaitingScript, false);
        QDir(db->home().path()).mkdir("folder");
        std::optional<ExpectedWarning> refused;
        if (second == "wendrel.lock") {
            writeProgram(second, WaitingScript);
            refused.emplace("wendrel.session",
                            QRegularExpression("^" +
                                               QRegularExpression::escape(
                                                   "The session program is not started: " +
                                                   db->home().file(second) +
                                                   " is one of Wendrel's own database files and "
                                                   "cannot be used.") +
                                               "$"));
        }
        setPrograms({{first, true},
                     {second.isEmpty() ? "" : db->home().file(second), true},
                     {third, true}});

        RunSessionPrograms();

        QVERIFY(ProgramsRunning);
        QCOMPARE(NumberOfPrograms, 3);
        QCOMPARE(ProgramProcesses.size(), size_t(3));
        QCOMPARE(ProgramProcesses[0].ProcessId, startedPid(first));
        QCOMPARE(ProgramProcesses[1].ProcessId, 0);
        QVERIFY(!ProgramProcesses[1].Process);
        QCOMPARE(ProgramProcesses[2].ProcessId, startedPid(third));
        QVERIFY(ProgramProcesses[0].ProcessId > 0);
        // Each starts in its own folder.
        QTRY_COMPARE(readFile(first + ".cwd"), QFile::encodeName(db->home().file("a")));
        QTRY_COMPARE(readFile(third + ".cwd"), QFile::encodeName(db->home().file("b")));
    }

    void aBareFileNameStartsInOurOwnFolder() {
        writeProgram("here/bare.sh", WaitingScript);
        const QString before = QDir::currentPath();
        QDir::setCurrent(db->home().file("here"));
        setPrograms({{"bare.sh", false}});
        RunSessionPrograms();
        QDir::setCurrent(before);
        QVERIFY(ProgramProcesses[0].Process);
        QVERIFY(startedPid(db->home().file("here/bare.sh")) > 0);
        QTRY_COMPARE(readFile(db->home().file("here/bare.sh.cwd")),
                     QFile::encodeName(db->home().file("here")));
    }

    void closingAsksOnlyMarkedProgramsThatStillRun() {
        const QString marked = writeProgram("marked.sh", WaitingScript);
        const QString unmarked = writeProgram("unmarked.sh", WaitingScript);
        const QString ended = writeProgram("ended.sh", ExitingScript);
        setPrograms({{marked, true}, {unmarked, false}, {ended, true}});
        RunSessionPrograms();
        const qint64 markedPid = startedPid(marked);
        const qint64 unmarkedPid = startedPid(unmarked);
        QVERIFY(markedPid > 0 && unmarkedPid > 0);
        LaunchedProcess* endedProcess = ProgramProcesses[2].Process.get();
        QVERIFY(endedProcess);
        QTRY_VERIFY(!endedProcess->isRunning());

        CloseSessionPrograms();

        QVERIFY(!ProgramsRunning);
        QVERIFY(ProgramProcesses.empty());
        QTRY_COMPARE(readFile(marked + ".term"), QByteArray("term"));
        QVERIFY(!askedToQuit(unmarked, unmarkedPid));
    }

    // The table never outlives its session: a program the new session could
    // not start must not let the old session's process be told to quit.
    void aProgramOfAnEarlierSessionIsNeverAskedToQuit() {
        const QString program = writeProgram("kept.sh", WaitingScript);
        setPrograms({{program, false}});
        RunSessionPrograms();
        const qint64 pid = startedPid(program);
        QVERIFY(pid > 0);
        CloseSessionPrograms();

        // Next session: the program is gone and now marked to close.
        QVERIFY(QFile::rename(program, program + ".moved"));
        setPrograms({{program, true}});
        RunSessionPrograms();
        QCOMPARE(ProgramProcesses.size(), size_t(1));
        QCOMPARE(ProgramProcesses[0].ProcessId, 0);
        CloseSessionPrograms();

        QVERIFY(!askedToQuit(program, pid));
    }

    void closingWithoutStartedProgramsOnlyClearsTheFlag() {
        const QString program = writeProgram("never.sh", WaitingScript);
        setPrograms({{program, true}});
        ProgramsRunning = true; // programs were due but never started
        CloseSessionPrograms();
        QVERIFY(!ProgramsRunning);
        QVERIFY(!QFile::exists(program + ".pid"));
    }

    // The handle is the process itself: once it has ended it is collected
    // and never signalled, whatever process may get its pid afterwards.
    void anEndedProcessIsCollectedAndNeverSignalled() {
        PosixProcessLauncher launcher;
        const QString program = writeProgram("quick.sh", ExitingScript);
        auto process = launcher.start(program, db->home().path());
        QVERIFY(process);
        const qint64 pid = process->processId();
        QTRY_VERIFY(!process->isRunning());
        QVERIFY(collected(pid));
        QVERIFY(!process->requestQuit());
        QVERIFY(!process->isRunning());
    }

    void aDroppedHandleStillGetsItsChildCollected() {
        PosixProcessLauncher launcher;
        const QString program = writeProgram("dropped.sh", WaitingScript);
        auto process = launcher.start(program, QString());
        QVERIFY(process);
        const qint64 pid = process->processId();
        process.reset(); // still running: handed to the reaper
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor(
            [&] {
                launcher.reapOrphans();
                return collected(pid);
            },
            5000));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
