#include "ChildRun.h"
#include "ProgramHome.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "app/Application.h"
#include "app/ProgramWindows.h"
#include "core/GlobalUnit.h"
#include "monitor/MainApp.h"
#include "monitor/Password.h"
#include "reports/Bill.h"
#include "setup/Wizard.h"

#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

constexpr const char* ChildVariable = "WENDREL_PROGRAMWINDOWS_CHILD";

// The title the window system shows for the window, read from outside.
QString shownTitle(const QWidget& window) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowname"), QString::number(window.winId())});
    if (!xdotool.waitForFinished(10'000))
        return QStringLiteral("(xdotool did not answer)");
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// Swallows the close request it watches for, and counts it.
class CloseCounter final : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close)
            return false;
        ++closes;
        event->ignore();
        return true;
    }
};

} // namespace

// Inside: the program's windows under a real X server, with the program's
// application names set.
class TestProgramWindowsRun : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramHome> program;
    RecordingMessages* messages = nullptr;

private slots:
    void init() {
        program = std::make_unique<ProgramHome>();
        messages = &program->messages;
        QVERIFY(program->opened());
    }
    void cleanup() {
        messages = nullptr;
        program.reset();
    }

    // The windows made at start-up read their pictures by format: a picture
    // left to guess it loads every image plugin for the whole run. First
    // here, before any other window of this process has read a picture.
    void theStartUpWindowsLoadNoImagePlugin() {
        ProgramWindows windows;
        windows.CreatePermanentWindows();
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
    }

    // The bill window is made when first shown, not at start-up, where it
    // would hold its memory for the whole run; that one window serves every
    // later showing.
    void theBillIsMadeAtItsFirstShowingAndKept() {
        ProgramWindows windows;
        windows.CreatePermanentWindows();
        QVERIFY(!BillForm);
        QVERIFY(Bill());
        QVERIFY(!Bill()->IsBillVisible());
        QPointer<QDialog> shown;
        bool visible = false;
        {
            WhenModal answer([&](QDialog* modal) {
                shown = modal;
                visible = Bill()->IsBillVisible();
                modal->reject();
            });
            Bill()->ShowBill();
        }
        QVERIFY(shown && shown == BillForm);
        QVERIFY(visible);
        QVERIFY(!Bill()->IsBillVisible());
        QDialog* again = nullptr;
        {
            WhenModal answer([&](QDialog* modal) {
                again = modal;
                modal->reject();
            });
            Bill()->ShowEndOfPeriodBill();
        }
        QCOMPARE(again, shown.data());
    }

    void theTitlesAreTheCaptionsAsWritten() {
        ProgramLayers layers(*static_cast<WendrelApplication*>(qApp), messages);
        // A closed session titles the application again.
        TMainAppForm main;
        main.SetApplicationTitle(QStringLiteral("Wendrel"));
        // The program's name is still what the desktop knows it by.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Wendrel"));
        TLoginForm login;
        TWizardForm wizard;
        for (QWidget* window : std::initializer_list<QWidget*>{&login, &wizard}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        QTRY_COMPARE(shownTitle(login), QString("Wendrel - User Login"));
        QTRY_COMPARE(shownTitle(wizard), QString("Wendrel Setup Wizard"));
    }

    // The program registers the wizard; its first-run Cancel closes the
    // hidden main window, which ends the program.
    void theRegisteredWizardsFirstRunCancelClosesTheMainWindow() {
        ProgramWindows windows;
        windows.CreatePermanentWindows();
        QVERIFY(MainAppForm);
        CloseCounter counter;
        MainAppForm->installEventFilter(&counter);
        messages->answers = {mbCancel};
        bool wasWizard = false;
        WhenModal cancel([&](QDialog* modal) {
            auto* wizard = qobject_cast<TWizardForm*>(modal);
            wasWizard = wizard != nullptr;
            if (wizard)
                wizard->Button4->click();
            else
                modal->reject();
        });
        ShowWizardForm();
        QVERIFY(wasWizard);
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(counter.closes, 1);
        MainAppForm->removeEventFilter(&counter);
    }
};

// Outside: runs the above under its own X server.
class TestProgramWindows : public QObject {
    Q_OBJECT
private slots:
    void underARealXServer() {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool (package xdotool)");
        RUN_CHILD_UNDER_XVFB(ChildVariable, 6, "-screen 0 1024x768x24");
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        WendrelApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        TestProgramWindowsRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestProgramWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_programwindows.moc"
