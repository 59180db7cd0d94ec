#include "ProgramWarnings.h"
#include "platform/DataFolder.h"
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// A umask that refuses nothing, so only the program's own choice of rights
// shows; restored when the test ends.
class OpenUmask {
public:
    OpenUmask() : m_old(::umask(0)) {}
    ~OpenUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

// The data folder and the files in it hold every user's password: only the
// owner may read them, whatever the umask.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void folderIsMadeAndKeptPrivate() {
        OpenUmask open;
        TempHome home;
        const QString folder = home.file("data/Wendrel");
        qputenv("WENDREL_HOME", QFile::encodeName(folder));
        QCOMPARE(DataFolder::path(), folder);
        QCOMPARE(modeOf(folder), 0700);

        // An existing folder with wider rights is narrowed; the owner's stay.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QCOMPARE(DataFolder::path(), folder);
        QCOMPARE(modeOf(folder), 0700);

        // A shared folder (sticky, like /tmp) is never narrowed.
        const QString shared = home.file("shared");
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        qputenv("WENDREL_HOME", QFile::encodeName(shared));
        QCOMPARE(DataFolder::path(), shared);
        QCOMPARE(modeOf(shared), 01777);
    }

    void databaseJournalsAndExportsAreOwnersOnly() {
        OpenUmask open;
        TempHome home;
        const QString file = home.file("wendrel.db");
        const QString product = RegFile::ProductKey;
        {
            auto store = RegistryStore::open(file).store;
            store->writeString(product + "\\User1", "Password", "secret");
            RegistryStore::Transaction read(*store, RegistryStore::Transaction::Read);
            QVERIFY(store->keyExists(product));
            for (const char* suffix : {"", "-wal", "-shm"})
                QCOMPARE(modeOf(file + suffix), 0600);
            const QString backup = home.file("Wendrel Backup Database.reg");
            QVERIFY(RegFile::exportKey(*store, product, backup).ok);
            QCOMPARE(modeOf(backup), 0600);
            // Written over: still the owner's only, even where it was wider.
            QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0644) == 0);
            QVERIFY(RegFile::exportKey(*store, product, backup).ok);
            QCOMPARE(modeOf(backup), 0600);
        }

        // A database left readable by others is narrowed when opened.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        auto store = RegistryStore::open(file).store;
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(store->readValue(product + "\\User1", "Password")->text, QString("secret"));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
