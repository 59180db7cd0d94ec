/*
 * Tests the helpers for temporary export files: blank-text detection, building a temp file path
 * from a configured folder or the system folder, and ExportCleanup, which deletes only the files
 * recorded in TempFileList and then empties it. TempDirectory() and TempFileList() return shared
 * state that persists between tests, so init() resets both. main also acts as a child process,
 * which lets the test check that cleanup happens on an orderly program exit.
 */
#include "ProgramWarnings.h"
#include "controls/ExportCleanup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void touch(const QString& path) {
    QFile f(path);
    // On failure QVERIFY returns only from this helper, so the calling test carries on past it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestExportCleanup : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TempFileList().clear();
        TempDirectory().clear();
    }

    void isBlank_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blanks") << QStringLiteral(" \t ") << true;
        QTest::newRow("text in blanks") << QStringLiteral("  a ") << false;
    }
    void isBlank() {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(IsBlank(text), blank);
    }

    void tempFileName_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expected");
        const QString sys = QDir::tempPath();
        QTest::newRow("system folder") << QString() << sys + "/exp1.tmp";
        // A folder name made only of blanks counts as unset and falls back to the system temp
        // folder.
        QTest::newRow("blank means system") << QStringLiteral("   ") << sys + "/exp1.tmp";
        QTest::newRow("configured")
            << QStringLiteral("/var/x") << QStringLiteral("/var/x/exp1.tmp");
        // A trailing slash on the configured folder does not produce a doubled separator.
        QTest::newRow("configured with slash")
            << QStringLiteral("/var/x/") << QStringLiteral("/var/x/exp1.tmp");
    }
    void tempFileName() {
        QFETCH(QString, configured);
        QFETCH(QString, expected);
        TempDirectory() = configured;
        QCOMPARE(TempFileName("exp1.tmp"), expected);
    }

    void systemFolderFollowsTmpdir() {
        QTemporaryDir dir;
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        const QString name = TempFileName("exp2.tmp");
        // TMPDIR is restored before the comparison, so a failing check cannot leave the
        // environment changed for later tests.
        qputenv("TMPDIR", old);
        QCOMPARE(name, dir.path() + "/exp2.tmp");
    }

    // Listed files go, a missing one does not stop the rest, and a file of
    // another program in the same folder stays, whatever its name.
    void removesOnlyListedFiles() {
        QTemporaryDir dir;
        TempDirectory() = dir.path();
        const QString first = TempFileName("exp1.txt");
        const QString second = TempFileName("exp2.txt");
        const QString foreign = TempFileName("exp999.tmp");
        touch(first);
        touch(second);
        touch(foreign);
        // The first name was never created, so the list also proves that a missing file does not
        // stop the other deletions.
        TempFileList() << TempFileName("exp0-gone.txt") << first << second;

        ExportCleanup();

        QVERIFY(!QFile::exists(first));
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(foreign));
        QVERIFY(TempFileList().isEmpty());
    }

    void emptyListRemovesNothing() {
        QTemporaryDir dir;
        TempDirectory() = dir.path();
        touch(TempFileName("exp1.tmp"));
        ExportCleanup();
        // A file that was created in the folder but never listed survives cleanup.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"exp1.tmp"});
    }

    // The clean-up runs by itself when the program ends in an orderly way.
    void runsAtOrderlyExit() {
        QTemporaryDir dir;
        const QString file = dir.filePath("exp5.txt");
        touch(file);
        // Runs this same executable in child mode and expects exit code 0. The file must then be
        // gone, removed by the child when it exited.
        QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(), {"--exit-child", file}),
                 0);
        QVERIFY(!QFile::exists(file));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--exit-child") == 0) {
        QCoreApplication app(argc, argv);
        // The child only records the file and returns, so any deletion must come from the cleanup
        // that runs at program exit.
        TempFileList() << QString::fromLocal8Bit(argv[2]);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestExportCleanup test;
    return runTests(&test, argc, argv);
}

#include "tst_exportcleanup.moc"
