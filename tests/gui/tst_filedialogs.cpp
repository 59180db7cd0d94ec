// The message layer's file dialogs under a real X server, listing the data
// folder while the program holds its database open.
#include "ChildRun.h"
#include "FileLocks.h"
#include "ProgramHome.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "core/Registry.h"
#include "core/Startup.h"
#include "gui/QtMessageLayer.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

constexpr const char* ChildVariable = "WENDREL_FILEDIALOGS_CHILD";

} // namespace

// Inside: the real dialogs under a real X server.
class TestFileDialogsRun : public QObject {
    Q_OBJECT

private slots:
    // Learning the type of each file it lists, the dialog must not open the
    // database's files: closing them would drop the locks SQLite holds on
    // them for the whole process, and the registry editor, finding the
    // database unused, would then delete the journal the program still
    // writes to. The editor's export at exit follows, then a write, then
    // the program's close: the write is in the file.
    void theDatabaseKeepsItsLocksWhileADialogListsItsFolder_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown"); // a file the listing shows
        QTest::newRow("open, every file") << false << "Programs (*)"
                                          << "wendrel.db-shm";
        QTest::newRow("save, text files") << true << "*.txt"
                                          << "notes.txt";
    }
    void theDatabaseKeepsItsLocksWhileADialogListsItsFolder() {
        QFETCH(bool, save);
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        ProgramHome program;
        QVERIFY(program.opened());
        InstanceLock running;
        QCOMPARE(running.acquire(), InstanceLock::State::Acquired);
        const QString folder = DataFolder::path();
        const QString db = DataFolder::databaseFile();
        WriteRegString("Login Name", "User1", "Before");
        QFile notes(folder + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const QStringList files{db, db + "-wal", db + "-shm"};
        const quint64 journal = inodeOf(db + "-wal");
        QVERIFY(journal != 0 && QFile::exists(db + "-shm"));
        QVERIFY(holdsRecordLock(db));
        OpenWatch watch(files);
        QVERIFY(watch.watching());

        QtMessageLayer layer;
        bool listed = false;
        bool heldWhileOpen = false;
        WhenModal modal([&](QDialog* dialog) {
            auto* model = dialog->findChild<QFileSystemModel*>();
            // The type column is filled as each entry's details arrive.
            listed = model && QTest::qWaitFor(
                                  [&] {
                                      const QModelIndex type =
                                          model->index(folder + '/' + shown, 2);
                                      return type.isValid() && !type.data().toString().isEmpty();
                                  },
                                  20'000);
            heldWhileOpen = holdsRecordLock(db);
            dialog->reject();
        });
        const QString chosen = save ? layer.saveFileName(QString(), folder, filter)
                                    : layer.openFileName("Add start-up program", folder, filter);
        QCOMPARE(chosen, QString());
        QVERIFY(listed);
        QVERIFY(heldWhileOpen);
        QVERIFY(holdsRecordLock(db));
        QCOMPARE(watch.opened(), QStringList());

        const QString editorFile = qEnvironmentVariable("WENDREL_BIN_DIR") + "/wendrel-regedit";
        QVERIFY2(QFileInfo(editorFile).isExecutable(), qPrintable(editorFile));
        QProcess editor;
        editor.start(editorFile, {"/E", folder + "/Wendrel Backup Database.reg",
                                  "HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel"});
        QVERIFY(editor.waitForFinished(30'000));
        QCOMPARE(editor.exitCode(), 0);
        QCOMPARE(inodeOf(db + "-wal"), journal);
        QVERIFY(holdsRecordLock(db));

        WriteRegString("Login Name", "User2", "After");
        CloseDatabase();
        QVERIFY(!QFile::exists(db + "-wal"));
        std::unique_ptr<RegistryStore> reopened = RegistryStore::open(db).store;
        const std::optional<RegValue> after = reopened->readValue(
            "HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User2", "Login Name");
        QCOMPARE(after.value_or(RegValue()).text, QString("After"));
    }
};

// Outside: runs the above under its own X server.
class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void underARealXServer() { RUN_CHILD_UNDER_XVFB(ChildVariable, 4, "-screen 0 1024x768x24"); }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        QApplication app(argc, argv);
        TestFileDialogsRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestFileDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_filedialogs.moc"
