/*
 * Checks that the main form's tray icon carries the "Wendrel" tooltip, an icon and PopupMenu1 as
 * its menu, and that triggering its Exit action leaves HangupTime stored in the registry by the
 * time the form is destroyed.
 */
#include "TestSupport.h"
#include "core/GlobalUnit.h"
#include "gui/TrayIcon.h"
#include "monitor/MainApp.h"
#include "platform/Shell.h"

#include <QMenu>
#include <QtTest>

namespace {
class NoShell final : public Shell {
public:
    // Every launch and document open reports success without doing anything, so no outside program
    // starts.
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    bool openDocument(const QString&) override { return true; }
};
} // namespace

// The hidden main window's tray icon and its Exit item.
class TestMainApp : public QObject {
    Q_OBJECT
private slots:
    void theTrayMenuExitTidiesUp() {
        TempHome home;
        NoShell shell;
        setShell(&shell);
        QVERIFY(OpenDatabase());
        SetDefaultSettings();
        ResetTidyUp();
        {
            TMainAppForm form;
            QCOMPARE(form.trayIcon()->icon()->toolTip(), QString("Wendrel"));
            QVERIFY(!form.trayIcon()->icon()->icon().isNull());
            QCOMPARE(form.trayIcon()->icon()->contextMenu(), form.PopupMenu1());
            QAction* exit = form.findChild<QAction*>("Exit1");
            QVERIFY(exit);
            QCOMPARE(exit->text(), QString("Exit"));
            QVERIFY(form.PopupMenu1()->actions().contains(exit));
            // Set just before Exit; reading 12 back after the form's block shows the value was
            // stored by then.
            HangupTime = 12;
            exit->trigger();
        }
        int stored = 0;
        QVERIFY(ReadRegInteger("HangupTime", "Properties", stored));
        QCOMPARE(stored, 12);
        CloseDatabase();
        setShell(nullptr);
    }
};

QTEST_MAIN(TestMainApp)
#include "tst_mainapp.moc"
