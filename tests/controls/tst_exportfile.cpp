#include "ExportTargets.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "controls/ExportFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString& name) {
    struct stat st {};
    ::stat(QFile::encodeName(name).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

class TestExportFile : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    QString file(const QString& name) const { return dir->filePath(name); }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>(testTempTemplate("exportfile"));
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    // A new file and a replaced one: the bytes whole, the owner's alone
    // whatever the umask and the rights of the file replaced, nothing left
    // beside them; a link keeps pointing at the file it names.
    void writesWholeForTheOwnerOnly() {
        const mode_t oldMask = ::umask(022);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        const QByteArray bytes = QByteArray("line\r\n").repeated(50000);
        QString reason;
        QVERIFY2(WriteExportFile(file("new.txt"), bytes, &reason), qPrintable(reason));
        QCOMPARE(readAll(file("new.txt")), bytes);
        QCOMPARE(modeOf(file("new.txt")), mode_t(0600));

        writeFile(file("old.txt"), "old");
        QVERIFY(::chmod(QFile::encodeName(file("old.txt")).constData(), 0644) == 0);
        QVERIFY(QFile::link(file("old.txt"), file("link.txt")));
        QVERIFY(WriteExportFile(file("link.txt"), "new"));
        QVERIFY(QFileInfo(file("link.txt")).isSymLink());
        QCOMPARE(readAll(file("old.txt")), QByteArray("new"));
        QCOMPARE(modeOf(file("old.txt")), mode_t(0600));
        QCOMPARE(entries(dir->path()), (QStringList{"link.txt", "new.txt", "old.txt"}));
    }

    // The database and its files are refused whatever the name they are
    // reached by, and stay as they were: renamed over, the database would
    // be replaced while the store writes on into the deleted file.
    void theDatabaseIsNoExport() {
        TempHome home;
        writeFile(home.file("wendrel.db"), "database");
        writeFile(home.file("wendrel.db-wal"), "journal");
        QVERIFY(QFile::link(home.file("wendrel.db"), file("report.bmp")));
        for (const QString& name : {home.file("wendrel.db"), home.file("wendrel.db-wal"),
                                    home.file("wendrel.db-shm"), file("report.bmp")}) {
            QString reason;
            QVERIFY2(!WriteExportFile(name, "export", &reason), qPrintable(name));
            QCOMPARE(reason, name + " is one of Wendrel's own database files and cannot be used.");
        }
        QCOMPARE(readAll(home.file("wendrel.db")), QByteArray("database"));
        QCOMPARE(readAll(home.file("wendrel.db-wal")), QByteArray("journal"));
        QCOMPARE(entries(home.path()), (QStringList{"wendrel.db", "wendrel.db-wal"}));
    }

    // Whatever is not a regular file is refused at once, unopened and left
    // as it was: a pipe (opening it would wait for a reader), a link to a
    // device, a folder.
    void refusesWhatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "pipe"
                              << "Not a regular file";
        QTest::newRow("link to a pipe") << "link to a pipe"
                                        << "Not a regular file";
        QTest::newRow("link to a device") << "link to a device"
                                          << "Not a regular file";
        QTest::newRow("folder") << "folder"
                                << "A folder of that name is in the way.";
    }
    void refusesWhatIsNotAFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString name = file("target");
        std::unique_ptr<PipeTarget> pipe;
        if (kind.endsWith("pipe")) {
            const QString at = kind == "pipe" ? name : file("pipe");
            pipe = std::make_unique<PipeTarget>(at);
            QVERIFY2(pipe->error().isEmpty(), qPrintable(pipe->error()));
            if (at != name)
                QVERIFY(QFile::link(at, name));
        } else if (kind == "link to a device") {
            QVERIFY(QFile::link("/dev/null", name));
        } else {
            QVERIFY(QDir().mkdir(name));
        }
        const QStringList before = entries(dir->path());
        QElapsedTimer timer;
        timer.start();
        QString said;
        QVERIFY(!WriteExportFile(name, QByteArray(100000, 'x'), &said));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(said, reason);
        if (pipe) {
            QCOMPARE(pipe->finish(), 0);
            QVERIFY(pipe->stillAPipe());
        }
        QCOMPARE(entries(dir->path()), before);
    }

    // A disk that fills in the middle of the write, and a read-only one:
    // told why, the file there as it was, nothing left beside it.
    void refusedByTheDisk_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full") << false << "No space left on device";
        QTest::newRow("read-only") << true << "Read-only file system";
    }
    void refusedByTheDisk() {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        const QString disk = file("disk");
        QVERIFY(QDir().mkdir(disk));
        if (const QString why = mountPrivateTmpfs(disk, "size=256k,mode=0700"); !why.isEmpty())
            QSKIP(qPrintable(why));
        const auto unmount = qScopeGuard([disk] { unmountPrivateTmpfs(disk); });
        const QString name = disk + "/list.txt";
        const QByteArray old("the list as it was\r\n");
        writeFile(name, old);
        if (readOnly)
            QVERIFY(remountReadOnly(disk));
        QString said;
        QVERIFY(!WriteExportFile(name, QByteArray(1024 * 1024, 'x'), &said));
        QCOMPARE(said, reason);
        QCOMPARE(readAll(name), old);
        QCOMPARE(entries(disk), QStringList{"list.txt"});
    }
};

WENDREL_TEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
