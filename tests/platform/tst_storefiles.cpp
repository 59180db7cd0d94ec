/*
 * Checks that StoreFiles recognises the database, its journal and shared-memory files and the two
 * lock files by the file a path leads to, not by the name chosen, and that refuseStoreFile reports
 * a match in a warning box. Each data row builds a fresh temporary home and points WENDREL_HOME at
 * its data folder. It then opens a real RegistryStore and writes one value, so the journal files
 * exist, and lays out hard links, symbolic links, a chain, dangling links, a loop and a linked
 * folder beside it. The chosen path is then asked about three ways: absolute, with the database
 * named explicitly, and relative to the home as working folder.
 */
#include "ProgramWarnings.h"
#include "platform/DataFolder.h"
#include "platform/RegistryStore.h"
#include "platform/StoreFiles.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

namespace {

// The link stores target exactly as given, so a relative target is resolved from the link's own
// folder, not the working folder; true when the system call returns 0.
bool symlinkTo(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

// Restores the working folder when the test ends.
class WorkingFolder {
public:
    // The current folder is taken before switching, so the destructor can put it back even when a
    // failing QCOMPARE returns early from the test.
    explicit WorkingFolder(const QString& folder) : m_old(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

// A file chosen for an export, a sound or a program is refused when it is
// one of the database's own files, however it is named.
class TestStoreFiles : public QObject {
    Q_OBJECT
private slots:
    // Paths are joined to the temporary home. Closed rows drop the store before asking, so the
    // journal and shared-memory files no longer exist and must still be recognised from their
    // folder and name, also through a dangling link.
    void storeFilesAreKnownByIdentity_data() {
        QTest::addColumn<QString>("chosen"); // relative to the test's folder
        QTest::addColumn<bool>("closed");    // the store closed: no journal files
        QTest::addColumn<bool>("refused");
        QTest::newRow("the database") << "data/wendrel.db" << false << true;
        QTest::newRow("its journal") << "data/wendrel.db-wal" << false << true;
        QTest::newRow("its shared memory") << "data/wendrel.db-shm" << false << true;
        QTest::newRow("the lock") << "data/wendrel.lock" << false << true;
        QTest::newRow("the registry tool's lock") << "data/wendrel-regedit.lock" << false << true;
        // hard.txt shares the database's inode, so nothing but file identity ties it to the store.
        QTest::newRow("a hard link to the database") << "elsewhere/hard.txt" << false << true;
        QTest::newRow("a symbolic link to the database") << "elsewhere/soft.txt" << false << true;
        // chain.txt points at soft-wal.txt, which points at the journal, so two links in a row
        // must be followed.
        QTest::newRow("a link to a link to the journal") << "elsewhere/chain.txt" << false << true;
        QTest::newRow("the folder reached through a link")
            << "folderlink/wendrel.db" << false << true;
        QTest::newRow("a journal not made yet") << "data/wendrel.db-wal" << true << true;
        // dangling.txt points at the shared-memory file by a relative path, and that file is
        // absent once the store is closed.
        QTest::newRow("a dangling link to a journal not made yet")
            << "elsewhere/dangling.txt" << true << true;
        QTest::newRow("a journal not made yet, through a linked folder")
            << "folderlink/wendrel.db-wal" << true << true;
        // A plain file with the database's name outside the data folder, so a matching name alone
        // must not refuse.
        QTest::newRow("the same name in another folder")
            << "elsewhere/wendrel.db" << false << false;
        QTest::newRow("a new file in the data folder") << "data/notes.txt" << false << false;
        QTest::newRow("another file in the data folder") << "data/wendrel.db.txt" << false << false;
        // nowhere.txt points at missing.txt, which is never made; it dangles outside the data
        // folder, so it is not refused.
        QTest::newRow("a dangling link elsewhere") << "elsewhere/nowhere.txt" << false << false;
        // The link names itself, so following it never reaches a file; the expected answer is
        // simply no refusal.
        QTest::newRow("a link loop") << "elsewhere/loop" << false << false;
        QTest::newRow("the data folder itself") << "data" << false << false;
        // An empty choice stays empty, and the relative check below is skipped for it.
        QTest::newRow("nothing") << "" << false << false;
    }
    void storeFilesAreKnownByIdentity() {
        QFETCH(QString, chosen);
        QFETCH(bool, closed);
        QFETCH(bool, refused);
        TempHome home;
        const QString data = home.file("data");
        const QString elsewhere = home.file("elsewhere");
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(elsewhere));
        // The variable is set again for every row, so databaseFile() lands inside this row's own
        // temporary home; the QCOMPARE below confirms it.
        qputenv("WENDREL_HOME", QFile::encodeName(data));
        const QString db = DataFolder::databaseFile();
        QCOMPARE(db, data + "/wendrel.db");
        // A real store with its journal files, and the lock.
        auto opened = RegistryStore::open(db);
        QVERIFY(opened.store);
        RegValue value;
        value.name = "Value";
        // Writing one value makes the open store hold its journal and shared-memory files, which
        // the open branch below requires to exist.
        opened.store->writeValue("HKEY_LOCAL_MACHINE\\Software\\Test", value);
        QFile lock(data + "/wendrel.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(::link(QFile::encodeName(db).constData(),
                       QFile::encodeName(elsewhere + "/hard.txt").constData()) == 0);
        QVERIFY(symlinkTo(db, elsewhere + "/soft.txt"));
        // chain.txt is made before its target soft-wal.txt exists; a symbolic link may name
        // something not there yet.
        QVERIFY(symlinkTo("soft-wal.txt", elsewhere + "/chain.txt"));
        QVERIFY(symlinkTo(data + "/wendrel.db-wal", elsewhere + "/soft-wal.txt"));
        QVERIFY(symlinkTo(data, home.file("folderlink")));
        // The relative target is resolved from elsewhere, so it reaches the data folder's
        // shared-memory file.
        QVERIFY(symlinkTo("../data/wendrel.db-shm", elsewhere + "/dangling.txt"));
        QVERIFY(symlinkTo(elsewhere + "/missing.txt", elsewhere + "/nowhere.txt"));
        // The relative target "loop" is resolved in the link's own folder, so the link points at
        // itself.
        QVERIFY(symlinkTo("loop", elsewhere + "/loop"));
        QFile other(elsewhere + "/wendrel.db");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        if (closed) {
            // Dropping the store removes its journal and shared-memory files, which the closed
            // rows depend on.
            opened.store.reset();
            QVERIFY(!QFile::exists(data + "/wendrel.db-wal") &&
                    !QFile::exists(data + "/wendrel.db-shm"));
        } else {
            QVERIFY(QFile::exists(data + "/wendrel.db-wal") &&
                    QFile::exists(data + "/wendrel.db-shm"));
        }

        // Empty stays empty instead of becoming the home path itself, so the last row really
        // passes an empty argument.
        const QString absolute = chosen.isEmpty() ? QString() : home.file(chosen);
        QCOMPARE(StoreFiles::isStoreFile(absolute), refused);
        // The two-argument form is given the database path directly instead of asking DataFolder;
        // both forms must agree.
        QCOMPARE(StoreFiles::isStoreFile(absolute, db), refused);
        // A relative name, from the folder it is relative to.
        if (!chosen.isEmpty()) {
            // Relative names resolve from the working folder, so the home is made the working
            // folder for this block only, and the guard restores it at the closing brace.
            WorkingFolder here(home.path());
            QCOMPARE(StoreFiles::isStoreFile(chosen), refused);
        }
        // Nothing changed the files while deciding.
        QVERIFY(QFile::exists(db));
        QCOMPARE(QFileInfo(db).size() > 0, true);
    }

    // The refusal's words name the file; a file that is no store file
    // passes without a word.
    void refusalNamesTheFile() {
        TempHome home;
        RecordingMessages messages;
        const QString db = DataFolder::databaseFile();
        // An empty file at the database path is all this test needs; no store is opened.
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A path that is no store file returns false and raises no message box.
        QVERIFY(!StoreFiles::refuseStoreFile(home.file("notes.txt")));
        QCOMPARE(messages.boxes.size(), 0);
        QVERIFY(StoreFiles::refuseStoreFile(db));
        QCOMPARE(messages.texts(),
                 QStringList{db + " is one of Wendrel's own database files and cannot be used."});
        // The single box is a warning, not another kind of dialog.
        QCOMPARE(messages.boxes.first().type, MsgDlgType::Warning);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestStoreFiles)
#include "tst_storefiles.moc"
