#include "ChildRun.h"
#include "Desktop.h"
#include "ProgramHome.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/Alarms.h"
#include "core/Dialogs.h"
#include "core/GlobalUnit.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/UserRecords.h"
#include "core/Users.h"
#include "gui/DialogShow.h"
#include "gui/QtMessageLayer.h"
#include "monitor/Properties.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// How the program's windows stack among the desktop's, read from the X
// server: a real window manager (openbox), real message boxes.

namespace {

constexpr const char* ChildVariable = "WENDREL_STACKING_CHILD";

QString xprop(const QStringList& arguments) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    if (!xprop.waitForFinished(10'000))
        return QStringLiteral("(xprop did not answer)");
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

// The X window the window system shows for the window, found by its title:
// a window whose flags change may be shown by a new native window.
QString shownWindow(const QWidget& window) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {"search", "--onlyvisible", "--name",
                   '^' + QRegularExpression::escape(window.windowTitle()) + '$'});
    if (!xdotool.waitForFinished(10'000))
        return {};
    const QStringList found =
        QString::fromLocal8Bit(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return found.size() == 1 ? found.first() : QString();
}

// The window manager's state of the window (_NET_WM_STATE_ABOVE, ...).
QString windowState(const QWidget& window) {
    return xprop({"-id", shownWindow(window), "_NET_WM_STATE"});
}

// Where the window stands among the managed windows, bottom first; -1 when
// not among them.
int stackingIndex(const QWidget& window) {
    const qulonglong shown = shownWindow(window).toULongLong();
    const QString list = xprop({"-root", "_NET_CLIENT_LIST_STACKING"}).section('#', 1);
    int index = 0;
    for (const QString& id : list.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        if (id.trimmed().toULongLong(&ok, 16) == shown && ok)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

// Inside: the program's windows on the private desktop.
class TestStackingRun : public QObject {
    Q_OBJECT

private slots:
    // An alarm's box raises the program; answered, it leaves no window of
    // the program above the others that was not so before: a dialog opened
    // afterwards (not owned by the account window, as the file dialogs and
    // the reports are not) comes up above the account window.
    void anAlarmBoxLeavesNothingOnTop() {
        ProgramHome program;
        QVERIFY(program.opened());
        ShowTipForm = false;
        TUserInfo admin;
        admin.LoginName = QStringLiteral("Admin");
        admin.AccountType = QStringLiteral("Monthly");
        admin.BillDate = QStringLiteral("1");
        QVERIFY(AddEditUser(admin));
        ReadRegInteger("NumberOfUsers", "General", NumberOfUsers);
        CurrentUser = PreviousUser = 1;
        IsAdmin = true;
        LoginUser();
        QVERIFY(LoggedIn);
        AlarmValues alarm;
        alarm.AlarmType = atCustomMessage;
        alarm.AllowanceTime = 1;
        alarm.CustomMessage = QStringLiteral("Time for tea");
        alarm.AlarmWaveFile = QStringLiteral("None");
        WriteAlarm(1, 1, alarm);
        WriteRegInteger("NumberOfAlarms", "User1", 1);

        ProgramWindows windows;
        windows.CreatePermanentWindows();
        // Real boxes, answered when the window manager has made them active.
        QtMessageLayer boxes;
        setMessageLayer(&boxes);
        const auto restore = qScopeGuard([&] { setMessageLayer(&program.messages); });

        ShowMainForm();
        QVERIFY(MainForm);
        QWidget& account = *MainForm;
        account.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&account));
        QVERIFY2(windowState(account).contains("_NET_WM_STATE") &&
                     !windowState(account).contains("_NET_WM_STATE_ABOVE"),
                 qPrintable(windowState(account)));

        QStringList answered;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isActiveWindow()) {
                answered << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(50);
        SessionSeconds = 120;
        ResetAlarmFireCounts();
        CheckAlarms();
        answer.stop();
        QCOMPARE(answered, QStringList{"Time for tea"});

        // Settled: what the window manager was told has arrived.
        QTest::qWait(300);
        QVERIFY2(windowState(account).contains("_NET_WM_STATE") &&
                     !windowState(account).contains("_NET_WM_STATE_ABOVE"),
                 qPrintable(windowState(account)));
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Later dialog"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(stackingIndex(dialog) >= 0 && stackingIndex(account) >= 0);
        QVERIFY2(stackingIndex(dialog) > stackingIndex(account),
                 qPrintable(QString("dialog at %1, account window at %2")
                                .arg(stackingIndex(dialog))
                                .arg(stackingIndex(account))));
        QVERIFY(!(account.windowFlags() & Qt::WindowStaysOnTopHint));
        account.close();
    }
};

// Outside: a desktop of its own, and the above run in it.
class TestStacking : public QObject {
    Q_OBJECT
private slots:
    void onAPrivateDesktop() {
        if (const QString missing = Desktop::missingTools(Desktop::WindowManagerOnly);
            !missing.isEmpty())
            QSKIP(qPrintable(missing));
        Desktop desktop(Desktop::WindowManagerOnly);
        QVERIFY2(desktop.started(), qPrintable(desktop.error()));
        QProcessEnvironment env = desktop.environment();
        QTemporaryDir runtime(testTempTemplate(QStringLiteral("runtime")));
        QVERIFY(runtime.isValid());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        const ChildResult run = runThisTestAsChild(ChildVariable, env);
        QVERIFY2(run.passed, qPrintable(run.output));
        QVERIFY2(run.output.contains("Totals: 3 passed, 0 failed"), qPrintable(run.output));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        WendrelApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        TestStackingRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestStacking test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_stacking.moc"
