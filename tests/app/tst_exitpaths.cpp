#include "BenchData.h"
#include "BenchProgram.h"
#include "ChildRun.h"
#include "Desktop.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "platform/Locale.h"

#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

// The real program on a real desktop with a tray, ended every way it can
// be: the tray menu's Exit clicked with the mouse, the account window's
// Close And Exit, a close request (SIGTERM), the end of the desktop session
// (SIGHUP). Each must end the program with status 0, its database closed
// (no -wal file left) and the backup written.

namespace {

QString builtFile(const QString& name) {
    return qEnvironmentVariable("WENDREL_BIN_DIR") + '/' + name;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool valid() const { return width > 0 && height > 0; }
};

} // namespace

class TestExitPaths : public QObject {
    Q_OBJECT
    std::unique_ptr<Desktop> desktop;
    QTemporaryDir database{testTempTemplate(QStringLiteral("database"))};
    // The program, run from here beside a database editor that waits for
    // the test to have looked at what the program left: the editor opens
    // the database too, and would tidy a journal left behind.
    QTemporaryDir bin{testTempTemplate(QStringLiteral("bin"))};

    QString program() const { return bin.filePath("wendrel"); }

    bool makeGatedBin() const {
        const QString copy = program();
        // A hard link where it can be: the program finds its editor beside
        // the path it was started by.
        if (::link(QFile::encodeName(builtFile("wendrel")).constData(),
                   QFile::encodeName(copy).constData()) != 0 &&
            !QFile::copy(builtFile("wendrel"), copy))
            return false;
        QFile editor(bin.filePath("wendrel-regedit"));
        if (!editor.open(QIODevice::WriteOnly))
            return false;
        // Waits while the gate's folder exists and is not opened; a test
        // that ends without opening it removes the folder.
        editor.write(
            "#!/bin/sh\n"
            "gate=$(dirname \"$WENDREL_TEST_GATE\")\n"
            "while [ -d \"$gate\" ] && [ ! -e \"$WENDREL_TEST_GATE\" ]; do sleep 0.05; done\n"
            "[ -e \"$WENDREL_TEST_GATE\" ] || exit 1\n"
            "exec \"" +
            QFile::encodeName(builtFile("wendrel-regedit")) + "\" \"$@\"\n");
        editor.close();
        return editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    Geometry geometry(const QString& window) const {
        bool ok = false;
        const QString shell =
            desktop->run("xdotool", {"getwindowgeometry", "--shell", window}, &ok);
        Geometry g;
        for (const QString& line : shell.split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                g.x = value.toInt();
            else if (line.startsWith("Y="))
                g.y = value.toInt();
            else if (line.startsWith("WIDTH="))
                g.width = value.toInt();
            else if (line.startsWith("HEIGHT="))
                g.height = value.toInt();
        }
        return ok ? g : Geometry();
    }

    // The program's windows the X server shows now.
    QStringList shownWindows(const QProcess& running) const {
        return desktop->search({"--onlyvisible", "--pid", QString::number(running.processId())});
    }

    // A window the program shows besides the given one (empty: none).
    QString shownBesides(const QProcess& running, const QString& window) const {
        QStringList shown = shownWindows(running);
        shown.removeAll(window);
        return shown.value(0);
    }

    // A real click: the pointer moves there, the button goes down and up.
    void click(int x, int y, int button) const {
        desktop->run("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y)});
        desktop->run("xdotool", {"click", QString::number(button)});
    }

    // Copies the prepared database into the temporary home: its user logs on
    // by itself, no splash, tip, wizard or time server; the backup is made
    // at exit, and Exit asks first when told to.
    void prepareHome(const TempHome& home, bool promptOnExit) {
        QString error;
        QVERIFY2(PrepareProgramFolder(database.path(), home.path(), &error), qPrintable(error));
        auto opened = RegistryStore::open(home.file("wendrel.db"));
        QVERIFY(opened.store);
        RegistryObject = opened.store.get();
        setFmt(FormatSettings::loadOrCreate(*RegistryObject));
        SetDefaultSettings();
        ReadSettingsFromDatabase();
        DontBackupDatabase = false;
        PromptOnExit = promptOnExit;
        ShowTipForm = false;
        AllowToBeExited = true;
        WriteSettingsToDatabase();
        RegistryObject = nullptr;
    }

private slots:
    void initTestCase() {
        if (const QString missing = Desktop::missingTools(Desktop::WithTray); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(database.isValid() && bin.isValid());
        QVERIFY(makeGatedBin());
        // One user with a day of sessions, made once for every run.
        QVERIFY(WriteBenchDatabase(database.path(), nullptr, 0));
        desktop = std::make_unique<Desktop>(Desktop::WithTray);
        QVERIFY2(desktop->started(), qPrintable(desktop->error()));
    }
    void cleanupTestCase() { desktop.reset(); }

    void everyWayOutEndsCleanly_data() {
        QTest::addColumn<QString>("way");
        // Three times: the fault showed on every run.
        QTest::newRow("tray Exit, 1") << "tray Exit";
        QTest::newRow("tray Exit, 2") << "tray Exit";
        QTest::newRow("tray Exit, 3") << "tray Exit";
        QTest::newRow("tray Exit, confirmed") << "tray Exit, confirmed";
        QTest::newRow("SIGTERM while the tray menu is open") << "SIGTERM in menu";
        QTest::newRow("account window's Close And Exit") << "Close And Exit";
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("SIGHUP (end of the desktop session)") << "SIGHUP";
    }
    void everyWayOutEndsCleanly() {
        QFETCH(QString, way);
        TempHome home;
        prepareHome(home, way == "tray Exit, confirmed");
        if (QTest::currentTestFailed())
            return;

        QProcess running;
        QTemporaryDir gate(testTempTemplate(QStringLiteral("gate")));
        QVERIFY(gate.isValid());
        QProcessEnvironment env = desktop->environment();
        env.insert("WENDREL_TEST_GATE", gate.filePath("open"));
        running.setProcessEnvironment(env);
        running.start(program(), {});
        QVERIFY(running.waitForStarted());
        // Whatever the program wrote to standard error stays in the log, however the case ends.
        const auto keepErrors = qScopeGuard([&running] {
            const QByteArray rest = running.readAllStandardError();
            std::fwrite(rest.constData(), 1, size_t(rest.size()), stderr);
        });

        // Up and logged on: the tray icon is the one window it shows.
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = shownWindows(running)).size() == 1, 15'000);
        const QString icon = shown.first();
        const Geometry iconAt = geometry(icon);
        QVERIFY(iconAt.valid());
        const int iconX = iconAt.x + iconAt.width / 2;
        const int iconY = iconAt.y + iconAt.height / 2;

        if (way.startsWith("tray Exit") || way == "SIGTERM in menu") {
            click(iconX, iconY, 3);
            QString menu;
            QTRY_VERIFY_WITH_TIMEOUT(!(menu = shownBesides(running, icon)).isEmpty(), 10'000);
            const Geometry menuAt = geometry(menu);
            QVERIFY(menuAt.valid());
            if (way.startsWith("tray Exit")) {
                // Exit is the menu's last item.
                click(menuAt.x + menuAt.width / 2, menuAt.y + menuAt.height - 8, 1);
            } else {
                ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
            }
        } else if (way == "Close And Exit") {
            click(iconX, iconY, 1);
            QStringList account;
            QTRY_VERIFY_WITH_TIMEOUT(!(account = desktop->search({"--onlyvisible", "--name",
                                                                  "Wendrel Account Information"}))
                                          .isEmpty(),
                                     10'000);
            desktop->run("xdotool", {"windowactivate", "--sync", account.first()});
            desktop->run("xdotool", {"key", "--clearmodifiers", "alt+f"});
            QTest::qWait(300);
            desktop->run("xdotool", {"key", "e"});
        } else {
            ::kill(static_cast<pid_t>(running.processId()), way == "SIGHUP" ? SIGHUP : SIGTERM);
        }

        if (way == "tray Exit, confirmed") {
            // Yes, the box's default button.
            QStringList box;
            QTRY_VERIFY_WITH_TIMEOUT(
                !(box = desktop->search({"--onlyvisible", "--name", "^Confirm$"})).isEmpty(),
                10'000);
            desktop->run("xdotool", {"windowactivate", "--sync", box.first()});
            desktop->run("xdotool", {"key", "Return"});
        }
        QVERIFY2(running.waitForFinished(15'000), "the program did not end");
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QCOMPARE(programWarnings(running.readAllStandardError()), QStringList());
        QVERIFY2(!QFile::exists(home.file("wendrel.db-wal")), "the database was left open");
        // Now the backup may be written.
        QFile opened(gate.filePath("open"));
        QVERIFY(opened.open(QIODevice::WriteOnly));
        const QString backup = home.file("Wendrel Backup Database.reg");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(backup).size() > 0, 10'000);
        // The editor is done with the database before its folder goes.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(home.file("wendrel.db-wal")), 10'000);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestExitPaths)
#include "tst_exitpaths.moc"
