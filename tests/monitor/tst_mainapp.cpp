#include "../core/LineDoubles.h"
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingShell.h"
#include "TestSupport.h"
#include "core/GlobalUnit.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "gui/TrayIcon.h"
#include "monitor/MainApp.h"
#include "platform/Shell.h"

#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

// A logged-in user with a tariff, and settings that keep sounds, the time
// server and the clock out of the way; the session is closed at the end.
auto quietSessionSettings() {
    QuietSettings();
    OnlineDetection = true;
    writeTariffedUser();
    return qScopeGuard([] { CloseSession(); });
}

// The hidden main window: its tray menu and the ways the program ends.
class TestMainApp : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<RecordingShell> shell;

private slots:
    void init() {
        core.emplace();
        home = std::make_unique<TempHome>();
        shell = std::make_unique<RecordingShell>();
        QVERIFY(OpenDatabase());
    }
    void cleanup() {
        CloseDatabase();
        shell.reset();
        home.reset();
        core.reset();
    }

    void theTrayMenuHasItsItemsInOrder() {
        TMainAppForm form;
        QCOMPARE(form.windowTitle(), QString("Wendrel Main App Window"));
        QCOMPARE(form.trayIcon()->icon()->toolTip(), QString("Wendrel"));
        QVERIFY(!form.trayIcon()->icon()->icon().isNull());
        QStringList items;
        for (QAction* action : form.PopupMenu1()->actions())
            items << (action->isSeparator() ? QString("-")
                                            : action->objectName() + '=' + action->text());
        QCOMPARE(items,
                 (QStringList{"AccountInformation1=Account Details",
                              "Logonasadifferentuser1=User Log In", "LogOut1=User Log Out", "-",
                              "Disableautosessionopenclose1=Automatic Online Detection",
                              "Opennewsession1=Open Session.", "Closethissession1=Close Session",
                              "-", "Settings=Settings", "-", "Exit=Exit"}));
        // A radio-style mark, which a click still takes off and puts back.
        QAction* detection = form.findChild<QAction*>("Disableautosessionopenclose1");
        QVERIFY(detection->isChecked());
        QVERIFY(detection->actionGroup() && detection->actionGroup()->isExclusive());
        OnlineDetection = true;
        detection->trigger();
        QVERIFY(!detection->isChecked());
        QVERIFY(!OnlineDetection);
        detection->trigger();
        QVERIFY(detection->isChecked());
        QVERIFY(OnlineDetection);
        OnlineDetection = false;
        form.SetTrayItemEnabled(TrayItem::Settings, false);
        QVERIFY(!form.findChild<QAction*>("Settings")->isEnabled());
        form.SetTrayItemEnabled(TrayItem::Settings, true);
        QVERIFY(form.findChild<QAction*>("Settings")->isEnabled());
        QVERIFY(form.findChild<QAction*>("AccountInformation1")->isEnabled());
        QCOMPARE(form.Timer1()->interval(), 500);
        QCOMPARE(form.RASCheckTimer()->interval(), 2000);
        QVERIFY(form.Timer1()->isActive() && form.RASCheckTimer()->isActive());
    }

    // With no session and no line the tick rests; the poll that sees the
    // line come up starts it again, and the session opens at its next run.
    // The poll is called directly; the tick runs on its own timer.
    void theTickRestsWhileNothingCanHappen() {
        const auto session = quietSessionSettings();
        FakeLine line;
        TMainAppForm form;
        QTRY_VERIFY(!form.Timer1()->isActive());
        QSignalSpy ticks(form.Timer1(), &QTimer::timeout);
        form.RASCheckTimerTimer(); // nothing changed: the tick stays at rest
        QVERIFY(!form.Timer1()->isActive());
        QVERIFY(form.RASCheckTimer()->isActive());

        line.setState(DialupConnected);
        form.RASCheckTimerTimer();
        QVERIFY(!SessionOpen);
        QVERIFY(form.Timer1()->isActive());
        QTRY_VERIFY(SessionOpen);
        QTRY_VERIFY(ticks.size() >= 3); // a session keeps the tick running
        QVERIFY(form.Timer1()->isActive() && form.RASCheckTimer()->isActive());

        line.drop();
        form.RASCheckTimerTimer();
        QTRY_VERIFY(!SessionOpen);
        QTRY_VERIFY(!form.Timer1()->isActive());
    }

    // "Open Session." while the tick rests: the session is watched at once.
    void openingByHandWakesTheTick() {
        const auto session = quietSessionSettings();
        FakeLine line;
        TMainAppForm form;
        QTRY_VERIFY(!form.Timer1()->isActive());
        form.findChild<QAction*>("Opennewsession1")->trigger();
        QVERIFY(SessionOpen);
        QVERIFY(form.Timer1()->isActive());
        QSignalSpy ticks(form.Timer1(), &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 1);
        QVERIFY(SessionOpen); // opened by hand: the tick leaves it alone
        QVERIFY(form.Timer1()->isActive());
    }

    void exitIsEnabledOnlyWhenTheProgramMayBeLeft() {
        AllowToBeExited = false;
        TMainAppForm form;
        QVERIFY(!form.findChild<QAction*>("Exit")->isEnabled());
    }

    void exitAsksAndTidiesUp() {
        RecordingMessages messages;
        const QString question = "Are you sure you want exit Wendrel?, doing so will mean "
                                 "internet sessions will no longer be monitored";
        TMainAppForm form;
        HangupTime = 12;
        messages.answers = {mbNo};
        form.findChild<QAction*>("Exit")->trigger();
        QCOMPARE(messages.texts(), QStringList{question});
        int stored = 0;
        QVERIFY(!ReadRegInteger("HangupTime", "Properties", stored));

        messages.answers = {mbYes};
        form.findChild<QAction*>("Exit")->trigger();
        QVERIFY(ReadRegInteger("HangupTime", "Properties", stored));
        QCOMPARE(stored, 12);
        QVERIFY(!form.Timer1()->isActive());
    }

    // A database that can't be written (a full disk) stops no exit path: the
    // session is closed, the user told once, and the program ends.
    void everyExitPathEndsWhenTheDiskIsFull_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("close request") << "close request";
        QTest::newRow("end of the desktop session") << "end of session";
    }
    void everyExitPathEndsWhenTheDiskIsFull() {
        QFETCH(QString, path);
        const auto session = quietSessionSettings();
        PromptOnExit = false;
        StoreWriteSucceeded(); // nothing told yet
        RecordingMessages messages;
        FakeLine line;
        TMainAppForm form;
        OpenSession();
        QVERIFY(SessionOpen);
        RefusedWrites refused(*RegistryObject);
        if (path == "Exit")
            form.findChild<QAction*>("Exit")->trigger();
        else if (path == "close request")
            form.CloseWendrelMessage();
        else
            form.WindowsShutDown();
        QVERIFY(form.EndRequested());
        QVERIFY(!SessionOpen);
        QCOMPARE(messages.boxes.size(), 1);
        QVERIFY2(messages.boxes[0].text.startsWith("Wendrel can't write to its database, " +
                                                   RegistryObject->filePath() + ": "),
                 qPrintable(messages.boxes[0].text));
    }

    void settingsAreForTheAdministratorWhenLockedOut() {
        RecordingMessages messages;
        TMainAppForm form;
        IsAdmin = false;
        form.SettingsClick();
        QCOMPARE(messages.texts(), QStringList{"Only the administrator can change settings!"});
    }

    // A close request relaunches the program once when it may not be left,
    // however many handlers ask for it.
    void aCloseRequestRelaunchesOnce() {
        AllowToBeExited = false;
        TMainAppForm form;
        form.CloseWendrelMessage();
        QCOMPARE(shell->starts.size(), 2); // the backup export and one relaunch
        QCOMPARE(shell->startLines().filter(QRegularExpression(" QuitReload$")).size(), 1);
        QCOMPARE(shell->startLines().filter(QRegularExpression("^wendrel-regedit /E")).size(), 1);
    }

    void theEndOfTheDesktopSessionTidiesUpWithoutAsking() {
        RecordingMessages messages;
        TMainAppForm form;
        HangupTime = 7;
        form.WindowsShutDown();
        QVERIFY(messages.boxes.isEmpty());
        int stored = 0;
        QVERIFY(ReadRegInteger("HangupTime", "Properties", stored));
        QCOMPARE(stored, 7);
        QCOMPARE(shell->starts.size(), 1); // tidied up once, no relaunch
    }

    // An alarm box raises the program and undoes the raise when answered;
    // a box shown inside another's loop (a nested tick's alarm) does so
    // within the outer pair. Each undoing clears only what its own raise set
    // on top, whichever window is active by then, and a window that was on
    // top before (the floating window) stays so.
    void alarmRaisesAreUndoneOnTheWindowsTheyRaised() {
        TMainAppForm form;
        QWidget account, box, floating;
        floating.setWindowFlag(Qt::WindowStaysOnTopHint);
        const auto activate = [](QWidget& window) {
            window.show();
            window.activateWindow();
            return QTest::qWaitForWindowActive(&window);
        };
        const auto onTop = [](const QWidget& window) {
            return bool(window.windowFlags() & Qt::WindowStaysOnTopHint);
        };
        QVERIFY(activate(account));
        form.RaiseApplication(true);
        QVERIFY(onTop(account) && account.isVisible());
        QVERIFY(activate(box));
        form.RaiseApplication(true);
        QVERIFY(onTop(box));

        QVERIFY(activate(floating));
        form.RaiseApplication(false);
        QVERIFY(!onTop(box));
        QVERIFY(onTop(account) && onTop(floating));
        form.RaiseApplication(false);
        QVERIFY(!onTop(account) && account.isVisible());
        QVERIFY(onTop(floating));

        // Raised while the floating window is active: it stays on top.
        QVERIFY(activate(floating));
        form.RaiseApplication(true);
        form.RaiseApplication(false);
        QVERIFY(onTop(floating) && floating.isVisible());
        QVERIFY(!onTop(account) && !onTop(box));
    }
};

WENDREL_TEST_MAIN(TestMainApp)
#include "tst_mainapp.moc"
