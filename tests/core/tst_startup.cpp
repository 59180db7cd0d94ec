/*
 * Runs the program's whole start-up and exit through RunProgram in a temporary home folder, with
 * recording objects in place of message boxes, windows and the shell, then checks what each case
 * shows, places, renames or launches. init gives every test a fresh CoreState and fresh recorders
 * and hands the recording windows to the program; cleanup detaches them and destroys everything in
 * reverse order. RecordingWindows answers screen queries from its fields and runs an optional hook
 * inside the message loop, which is where the tests trigger exit. Database contents are written
 * straight through the registry helpers before RunProgram is called.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingShell.h"
#include "TestSupport.h"
#include "core/GlobalUnit.h"
#include "platform/Autostart.h"
#include "platform/DataFolder.h"
#include "platform/Locale.h"
#include "platform/Shell.h"

#include <QtTest>

namespace {

// Stands in for the windows and records what start-up asks of them.
class RecordingWindows final : public AppWindows {
public:
    // Log of create, tray and loop calls in the order start-up made them; tests compare the whole
    // list, so any extra or reordered call fails them.
    QStringList calls;
    // Returned to start-up as the screen size and the task-bar window width; tests change them
    // before RunProgram to move the computed default position.
    int width = 1024, height = 768, taskBarWidth = 141;
    // Stays at (-1, -1) until PlaceTaskBarWindow is called.
    QPoint placed{-1, -1};
    // Code run inside RunMessageLoop, standing for what happens while the program runs, such as a
    // call to CloseAppAndTidy.
    std::function<void()> duringLoop;

    void CreatePermanentWindows() override { calls << "create"; }
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    int TaskBarWindowWidth() const override { return taskBarWidth; }
    void PlaceTaskBarWindow(int x, int y) override { placed = {x, y}; }
    void AddTrayIcon() override { calls << "tray+"; }
    void RemoveTrayIcon() override { calls << "tray-"; }
    // The loop is logged before the hook runs, so calls the hook causes, such as tray-, come after
    // "loop" in the log.
    int RunMessageLoop() override {
        calls << "loop";
        if (duringLoop)
            duringLoop();
        return 0;
    }
};

// The confirmation asked when the database has no users and a backup file exists; the \r is part
// of the text start-up must show.
const QString RestoreQuestion = "Wendrel has detected a previous database\rWould you like to "
                                "restore previous settings, users and session information?";
// The information box shown after the user agrees to restore.
const QString ClosingNow =
    "Wendrel will now be closed. Please reload wendrel for the new database to take effect.";
// The box shown after a decline, once the backup has been renamed.
const QString RenamedTold = "If you want to restore the old database in the future, locate the "
                            "file 'Previous Wendrel Database.Reg' in the wendrel directory.";

// QVERIFY returns from this helper on failure, so the test goes on with the file unwritten while
// QtTest records the failure.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so missing and empty files compare the
// same.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Temporary folder the data folder and AppDirectory point at for one test.
    std::unique_ptr<TempHome> home;
    // Records each box and gives out the queued answers.
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingWindows> windows;
    std::unique_ptr<RecordingShell> shell;

    // Writes a user count straight into a database of the data folder.
    void seedUsers(int users, int previous) {
        // On a failed open QVERIFY returns before anything is written.
        QVERIFY(OpenDatabase());
        WriteRegInteger("NumberOfUsers", "General", users);
        WriteRegInteger("PreviousUser", "General", previous);
        // Users are numbered from 1; each gets a login name under the key UserN.
        for (int n = 1; n <= users; ++n)
            WriteRegString("Login Name", QString("User%1").arg(n), QString("user%1").arg(n));
        // Closed again so RunProgram opens the database itself.
        CloseDatabase();
    }

private slots:
    void init() {
        // A fresh core for every test, so globals set by one test do not reach the next.
        core.emplace();
        home = std::make_unique<TempHome>();
        messages = std::make_unique<RecordingMessages>();
        windows = std::make_unique<RecordingWindows>();
        shell = std::make_unique<RecordingShell>();
        // Must come before RunProgram, which talks to whatever windows are set here.
        setAppWindows(windows.get());
    }
    void cleanup() {
        // Detached before the windows are destroyed, so the program keeps no pointer to a freed
        // object.
        setAppWindows(nullptr);
        shell.reset();
        windows.reset();
        messages.reset();
        home.reset();
        core.reset();
    }

    void anEmptyDataFolderStartsCleanly() {
        QCOMPARE(RunProgram({}), 0);
        QCOMPARE(messages->boxes.size(), 0);
        // No "tray-": nothing in the loop ended the program.
        QCOMPARE(windows->calls, (QStringList{"create", "tray+", "loop"}));
        QVERIFY(QFileInfo(DataFolder::databaseFile()).isFile());
        QCOMPARE(AppDirectory, home->path() + '/');
    }

    // The default floating-window position: half the screen less 70.5,
    // rounded half to even.
    void theFloatingWindowStartsNearTheMiddleOfTheTop_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("x");
        // 800 gives 400 - 70.5 = 329.5, which goes to the even 330; 70.5 is half of the default
        // taskBarWidth of 141.
        QTest::newRow("800") << 800 << 330;
        QTest::newRow("1024") << 1024 << 442; // 441.5, to the even neighbour
        QTest::newRow("1366") << 1366 << 612; // 612.5, to the even neighbour
        QTest::newRow("1367") << 1367 << 613; // exactly
    }
    void theFloatingWindowStartsNearTheMiddleOfTheTop() {
        QFETCH(int, width);
        QFETCH(int, x);
        windows->width = width;
        QCOMPARE(RunProgram({}), 0);
        // The default row is always the top, y = 0.
        QCOMPARE(windows->placed, QPoint(x, 0));
    }

    void noUsersAndABackupAsksToRestore_No() {
        // A backup holding only the header and no keys.
        writeFile(home->file("Wendrel Backup Database.reg"), "REGEDIT4\r\n\r\n");
        messages->answers = {mbNo};
        QCOMPARE(RunProgram({}), 0);
        QCOMPARE(messages->texts(), (QStringList{RestoreQuestion, RenamedTold}));
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Confirmation);
        QCOMPARE(messages->boxes[0].buttons, mbYes | mbNo);
        // Declining renames the backup rather than deleting it; the content stays byte for byte.
        QVERIFY(!QFile::exists(home->file("Wendrel Backup Database.reg")));
        QCOMPARE(readFile(home->file("Previous Wendrel Database.Reg")),
                 QByteArray("REGEDIT4\r\n\r\n"));
        QVERIFY(windows->calls.contains("loop"));

        // The question is not asked again.
        messages->boxes.clear();
        // Second run in the same test; with the backup renamed away there is nothing to ask about.
        ResetTidyUp();
        QCOMPARE(RunProgram({}), 0);
        QCOMPARE(messages->boxes.size(), 0);
    }

    // An older declined backup is never replaced, and the user is told that
    // the new one could not be kept and where it still is.
    void aRenameThatCannotBeDoneIsReportedAsFailed() {
        // Both files exist, so the rename's target name is taken.
        writeFile(home->file("Wendrel Backup Database.reg"), "new");
        writeFile(home->file("Previous Wendrel Database.Reg"), "old");
        messages->answers = {mbNo};
        RunProgram({});
        // The restore question and then the warning in place of the usual notice.
        QCOMPARE(messages->boxes.size(), 2);
        const QString told = messages->boxes[1].text;
        QVERIFY(!told.contains("locate the file"));
        QVERIFY(told.contains("could not"));
        QVERIFY(told.contains(home->file("Wendrel Backup Database.reg")));
        QCOMPARE(messages->boxes[1].type, MsgDlgType::Warning);
        // Neither file is touched: the old one is not overwritten and the new one stays under its
        // own name.
        QCOMPARE(readFile(home->file("Previous Wendrel Database.Reg")), QByteArray("old"));
        QCOMPARE(readFile(home->file("Wendrel Backup Database.reg")), QByteArray("new"));
    }

    void noUsersAndABackupAsksToRestore_Yes() {
        const QString backup = home->file("Wendrel Backup Database.reg");
        writeFile(backup, "REGEDIT4\r\n\r\n");
        messages->answers = {mbYes};
        QCOMPARE(RunProgram({}), 0);
        QCOMPARE(messages->texts(), (QStringList{RestoreQuestion, ClosingNow}));
        QCOMPARE(messages->boxes[1].type, MsgDlgType::Information);
        // The restore is the only process started.
        QCOMPARE(shell->starts.size(), 1);
        QCOMPARE(shell->starts[0].program, QString("wendrel-regedit"));
        // It waits for this program to end before it imports.
        QCOMPARE(shell->starts[0].arguments, (QStringList{"/w", backup}));
        QCOMPARE(shell->starts[0].directory, home->path() + '/');
        QVERIFY(windows->calls.isEmpty()); // it ends before any window exists
        // The backup stays in place after a restore.
        QVERIFY(QFile::exists(backup));
    }

    void withUsersTheBackupIsNeverLookedAt() {
        // Two users, no previous user.
        seedUsers(2, 0);
        writeFile(home->file("Wendrel Backup Database.reg"), "REGEDIT4\r\n\r\n");
        RunProgram({});
        QCOMPARE(messages->boxes.size(), 0);
        QVERIFY(QFile::exists(home->file("Wendrel Backup Database.reg")));
    }

    void theAdministratorIsLoggedOnWithoutAPassword() {
        // PreviousUser 1 is user 1, the one the program logs on as administrator.
        seedUsers(2, 1);
        RunProgram({});
        QCOMPARE(CurrentUser, 1);
        QVERIFY(IsAdmin);
    }

    void aPreviousUserWhoNoLongerExistsIsNotLoggedOn() {
        // PreviousUser 5 with only two users: nobody is logged on and CurrentUser stays 0.
        seedUsers(2, 5);
        RunProgram({});
        QCOMPARE(CurrentUser, 0);
    }

    void aStoredPositionOffTheScreenIsCentredAtTheTop_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("on screen") << 100 << 200 << QPoint(100, 200);
        // Negative coordinates are kept as they are; only x at or past the width, or y at or past
        // the height, counts as off the screen.
        QTest::newRow("negative") << -50 << -5 << QPoint(-50, -5);
        // x = 1024 equals the screen width, so it is reset to 1024 / 2 - 140 / 2 = 442, y = 0.
        QTest::newRow("at the right edge") << 1024 << 0 << QPoint(442, 0);
        QTest::newRow("below the bottom") << 10 << 768 << QPoint(442, 0);
    }
    void aStoredPositionOffTheScreenIsCentredAtTheTop() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QPoint, placed);
        QVERIFY(OpenDatabase());
        WriteRegInteger("TaskBarWindowX", "Properties", x);
        WriteRegInteger("TaskBarWindowY", "Properties", y);
        CloseDatabase();
        // An even width makes the centre exact: 512 - 70 = 442, with no rounding.
        windows->taskBarWidth = 140;
        RunProgram({});
        QCOMPARE(windows->placed, placed);
    }

    void aDamagedDatabaseIsSetAsideAndStartUpGoesOn() {
        // 26 bytes repeated 200 times, 5200 bytes that are no database.
        writeFile(DataFolder::databaseFile(),
                  QByteArray("this is no database at all").repeated(200));
        writeFile(home->file("Wendrel Backup Database.reg"), "REGEDIT4\r\n\r\n");
        // OK for the damage notice, No for the restore question; the third box is the rename
        // notice.
        messages->answers = {mbOK, mbNo};
        QCOMPARE(RunProgram({}), 0);
        QCOMPARE(messages->boxes.size(), 3);
        const QString told = messages->boxes[0].text;
        QVERIFY(told.startsWith("The Wendrel database was damaged and has been set aside as "
                                "wendrel.db.damaged-"));
        QVERIFY(told.endsWith(". A new database has been started."));
        // The restore question follows, since the new database has no users.
        QCOMPARE(messages->boxes[1].text, RestoreQuestion);
        // Exactly one file is set aside; the notice names it and it still holds the bad bytes.
        const QStringList aside = QDir(home->path()).entryList({"wendrel.db.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY(told.contains(aside.first()));
        QVERIFY(readFile(home->file(aside.first())).startsWith("this is no database"));
    }

    // A database that cannot be used for another reason than damage ends
    // start-up with the file and the reason, and is left where it is.
    void anUnusableDatabaseEndsStartUpWithTheReason() {
        // A folder at the database path: unusable, but not damaged.
        QVERIFY(QDir().mkdir(DataFolder::databaseFile()));
        // Start-up fails with 1 instead of going on.
        QCOMPARE(RunProgram({}), 1);
        QCOMPARE(messages->texts(),
                 QStringList{"The Wendrel database " + DataFolder::databaseFile() +
                             " could not be opened: it is a folder, not a file."});
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Error);
        // Nothing is set aside, the folder is left, and no registry object remains.
        QVERIFY(QDir(home->path()).entryList({"wendrel.db.damaged-*"}).isEmpty());
        QVERIFY(QFileInfo(DataFolder::databaseFile()).isDir());
        QVERIFY(!RegistryObject);
    }

    void exitWritesSettingsRunValueAndStartUpEntry_data() {
        QTest::addColumn<bool>("loadAtStartUp");
        QTest::newRow("load at start-up") << true;
        QTest::newRow("not at start-up") << false;
    }
    void exitWritesSettingsRunValueAndStartUpEntry() {
        QFETCH(bool, loadAtStartUp);
        // Captures by reference and runs inside the loop, so the values set here are the ones exit
        // writes.
        windows->duringLoop = [&] {
            LoadAtStartUp = loadAtStartUp;
            HangupTime = 77;
            CloseAppAndTidy();
            CloseAppAndTidy(); // runs once per run
        };
        RunProgram({});
        // "tray-" comes from CloseAppAndTidy, after the loop; the second call adds nothing.
        QCOMPARE(windows->calls, (QStringList{"create", "tray+", "loop", "tray-"}));

        // Reopened to read what the exit wrote.
        QVERIFY(OpenDatabase());
        int hangupTime = 0;
        QVERIFY(ReadRegInteger("HangupTime", "Properties", hangupTime));
        QCOMPARE(hangupTime, 77);
        const auto run = RegistryObject->readValue(
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Wendrel");
        QVERIFY(run); // an empty text when not loading at start-up, never deleted
        QCOMPARE(run->text.isEmpty(), !loadAtStartUp);
        CloseDatabase();
        // The start-up entry file exists only when loading at start-up, and its Exec line starts
        // with the quoted run text.
        QCOMPARE(QFile::exists(Autostart::entryFile()), loadAtStartUp);
        if (loadAtStartUp)
            QVERIFY(readFile(Autostart::entryFile()).contains("Exec=\"" + run->text.toUtf8()));

        QCOMPARE(shell->starts.size(), 1);
        QCOMPARE(shell->starts[0].program, QString("wendrel-regedit"));
        // The exit backup exports the program's whole key with /E into the backup file.
        QCOMPARE(shell->starts[0].arguments,
                 (QStringList{"/E", home->file("Wendrel Backup Database.reg"),
                              "HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel"}));
    }

    void noBackupWhenTheSettingSaysSo() {
        // With backups turned off, exit starts no process at all.
        windows->duringLoop = [] {
            DontBackupDatabase = true;
            CloseAppAndTidy();
        };
        RunProgram({});
        QVERIFY(shell->starts.isEmpty());
    }

    // The real export at exit, then an import of it into an empty data folder
    // and an export again: the same bytes.
    void theBackupRoundTripsThroughTheEditor() {
        // With no recording shell, the editor really runs.
        shell.reset(); // the real shell
        // The folder must come from WENDREL_BIN_DIR; on failure the message prints it.
        const QString bin = qEnvironmentVariable("WENDREL_BIN_DIR");
        QVERIFY2(QFileInfo(bin + "/wendrel-regedit").isExecutable(), qPrintable(bin));
        // Put first on PATH so the program finds the editor by its bare name.
        qputenv("PATH", (bin + ':' + qEnvironmentVariable("PATH")).toUtf8());
        windows->duringLoop = [] {
            // Quotes and a backslash test escaping in the export; the key path mixes slashes and
            // backslashes.
            WriteRegString("Login Name", "User1", "Admin \"quoted\" \\ back");
            WriteRegString("Session1-Cost", "User1\\Session Info\\15/03/1999", "0.25");
            NumberOfUsers = 1;
            CloseAppAndTidy();
        };
        RunProgram({});
        const QString backup = home->file("Wendrel Backup Database.reg");
        // The export runs as a separate process, so the file is awaited for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup), 10000);
        const QByteArray exported = readFile(backup);
        QVERIFY(exported.startsWith("REGEDIT4\r\n"));
        QVERIFY(exported.contains("[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\Properties]"));

        // The re-export is written inside this second home; its bytes must equal the first export
        // exactly.
        TempHome other;
        QCOMPARE(QProcess::execute(bin + "/wendrel-regedit", {"/s", backup}), 0);
        const QString again = other.file("again.reg");
        QCOMPARE(
            QProcess::execute(bin + "/wendrel-regedit",
                              {"/E", again, "HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel"}),
            0);
        QCOMPARE(readFile(again), exported);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
