/*
 * Tests the help layer in two roles chosen by main. TestHelp checks that Help buttons ask for
 * topics, that F1 passes through the application-wide HelpKeyFilter to the nearest context, and
 * that QtHelpViewer's window shows the right page, while a RecordingHelp notes each topic, context
 * and index request. Each test gets a fresh ProgramHome in init and drops it in cleanup.
 * escapeClosesTheHelpWindow starts the same program again with ChildVariable set and a desktop of
 * its own, where main runs TestHelpKeys, which presses real keys through xdotool.
 */
#include "Desktop.h"
#include "ProgramHome.h"
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "core/GlobalUnit.h"
#include "gui/HelpWindow.h"
#include "monitor/About.h"
#include "monitor/Password.h"
#include "monitor/Tip.h"
#include "setup/Wizard.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// The title expected whenever the index is shown: for an unknown topic, a path-like topic, context
// 0, an unknown context, and after Back.
const QString IndexTitle = "Wendrel Help Index";
// When this is set in the environment, main runs TestHelpKeys instead of TestHelp.
const char* const ChildVariable = "WENDREL_HELP_KEYS_CHILD";

// The window has the keyboard (the window manager gave it the focus).
bool isActive(QWidget* window) {
    // Polls until the application's active window is this one or qWaitFor's default timeout runs
    // out; false means a key sent through the X server would reach some other window.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Presses a key as the keyboard does: through the X server (XTEST), to the
// window that has the focus.
bool pressKey(const QString& key) {
    // QProcess::execute returns xdotool's exit code, or a negative value if it could not start or
    // crashed, so only 0 counts as a sent key.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

// One window of the program, by name.
std::unique_ptr<QWidget> makeWindow(const QString& name) {
    // Any other name gives nullptr, and callers use the result without checking it, so each data
    // row must name one of these four windows.
    if (name == "login")
        return std::make_unique<TLoginForm>();
    if (name == "wizard")
        return std::make_unique<TWizardForm>();
    if (name == "tip")
        return std::make_unique<TTipForm>();
    if (name == "about")
        return std::make_unique<TAboutForm>();
    return nullptr;
}

// The position in the browser's viewport of the link to href.
QPoint linkPosition(QTextBrowser* browser, const QString& href) {
    // Walks every block and every fragment in it; the first fragment whose anchor href equals href
    // exactly is used.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // One past the fragment's start puts the cursor inside the link, so cursorRect gives a
            // point on its first character and not on the boundary with the text before it.
            cursor.setPosition(fragment.position() + 1);
            return browser->cursorRect(cursor).center();
        }
    }
    // A null point means no such link; indexLinksEveryTopic tests for it with isNull.
    return {};
}

} // namespace

// The help layer: the Help buttons and F1 ask it for the windows' topics and
// contexts, and the help window shows the program's pages.
class TestHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramHome> program;
    // Points into program->messages; cleared in cleanup before program is reset, so it never
    // outlives the ProgramHome.
    RecordingMessages* messages = nullptr;
    // Installed on qApp once in initTestCase; as a member it lives as long as the test object, so
    // every F1 key event in every test passes through it.
    HelpKeyFilter f1;

private slots:
    void initTestCase() { qApp->installEventFilter(&f1); }
    void init() {
        program = std::make_unique<ProgramHome>();
        messages = &program->messages;
        QVERIFY(program->opened());
    }
    void cleanup() {
        messages = nullptr;
        program.reset();
    }

    void helpButtonsAskForTheirTopics_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("topic");
        QTest::newRow("login") << "login"
                               << "Button3"
                               << "IDH_login_window";
        QTest::newRow("wizard") << "wizard"
                                << "Button2"
                                << "IDH_setup_wizard";
    }
    void helpButtonsAskForTheirTopics() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, topic);
        RecordingHelp help;
        auto w = makeWindow(window);
        // The click runs the button's handler without showing the window; the checks then require
        // exactly one topic name and no context number.
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(help.topics, QStringList{topic});
        QVERIFY(help.contexts.isEmpty());
    }

    // F1 opens the context of the focused widget's window once; a window
    // without a context opens the index.
    void f1OpensTheWindowsContext_data() {
        QTest::addColumn<QString>("window");
        // Context 0 marks a window without a context: no context is recorded and the index is
        // shown once.
        QTest::addColumn<int>("context"); // 0: the index
        QTest::newRow("login") << "login" << 1065;
        QTest::newRow("wizard") << "wizard" << 1070;
        QTest::newRow("tip") << "tip" << 0;
        QTest::newRow("about") << "about" << 0;
    }
    void f1OpensTheWindowsContext() {
        QFETCH(QString, window);
        QFETCH(int, context);
        RecordingHelp help;
        auto w = makeWindow(window);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The deepest widget that takes the focus.
        QWidget* focus = w.get();
        // findChildren lists descendants parent before child, so the last visible focusable match
        // wins; the window itself is used only if nothing else can take the focus.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (child->focusPolicy() != Qt::NoFocus && child->isVisible())
                focus = child;
        }
        QTest::keyClick(focus, Qt::Key_F1);
        // For the login row: contexts {1065} and indexShown 0; for the tip row: contexts empty and
        // indexShown 1.
        QCOMPARE(help.contexts, context ? QList<int>{context} : QList<int>{});
        QCOMPARE(help.indexShown, context ? 0 : 1);
    }

    // A widget's own context wins over its window's.
    void f1TakesTheNearestContext() {
        RecordingHelp help;
        QWidget window;
        window.setProperty("helpContext", 1010);
        QWidget page(&window);
        page.setProperty("helpContext", 1030);
        QLineEdit edit(&page);
        QLineEdit outside(&window);
        // edit sits in page, so its nearest context is 1030; outside sits straight in window and
        // gets 1010. Shift+F1 must record nothing, which is why exactly two contexts are expected.
        QTest::keyClick(&edit, Qt::Key_F1);
        QTest::keyClick(&outside, Qt::Key_F1);
        QTest::keyClick(&edit, Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(help.contexts, QList<int>({1030, 1010}));
    }

    void helpWindowShowsThePage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ask");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("anchor");
        const QStringList topics = {
            "IDH_login_window",
            "Logging in",
            "IDH_setup_wizard",
            "The setup wizard",
            "IDH_session_information",
            "Sessions",
            "IDH_time_zone_settings",
            "Phone charges and time zones",
            "IDH_session_open_programs",
            "Session programs",
            "IDH_online_alarms",
            "Online alarms",
            "IDH_users",
            "User accounts",
        };
        // The list holds topic and title pairs, so it steps by two and reads the title at i + 1;
        // its size must stay even.
        for (int i = 0; i < topics.size(); i += 2)
            QTest::newRow(qPrintable(topics[i])) << "topic" << topics[i] << topics[i + 1] << "";
        QTest::newRow("no such topic") << "topic"
                                       << "IDH_nothing" << IndexTitle << "";
        // A topic that looks like a relative path is not followed as a file; the index is shown.
        QTest::newRow("a path") << "topic"
                                << "../help/index" << IndexTitle << "";
        const QList<std::pair<int, QString>> contexts = {
            {1010, "The account window"},
            {1015, "Sessions"},
            {1020, "Phone charges and time zones"},
            {1025, "Session programs"},
            {1030, "Online alarms"},
            {1035, "User accounts"},
            {1065, "Logging in"},
            {1070, "The setup wizard"},
            {0, IndexTitle},
            {4242, IndexTitle},
        };
        for (const auto& [number, title] : contexts)
            QTest::newRow(qPrintable("context " + QString::number(number)))
                << "context" << QString::number(number) << title << "";
        // Context 1060 opens the account window page at its toolbar anchor, so its source carries
        // that fragment, while every other row expects an empty one.
        QTest::newRow("toolbar") << "context"
                                 << "1060"
                                 << "The account window"
                                 << "toolbar";
        QTest::newRow("index") << "index"
                               << "" << IndexTitle << "";
    }
    void helpWindowShowsThePage() {
        QFETCH(QString, kind);
        QFETCH(QString, ask);
        QFETCH(QString, title);
        QFETCH(QString, anchor);
        QtHelpViewer viewer;
        // The viewer is registered only around the call; the window is read from the viewer
        // afterwards, so the page must already be shown when ShowHelp* returns.
        setHelpViewer(&viewer);
        if (kind == "topic")
            ShowHelpTopic(ask);
        else if (kind == "context")
            ShowHelpContext(ask.toInt());
        else
            ShowHelpIndex();
        setHelpViewer(nullptr);
        HelpWindow* window = viewer.Window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->Browser->source().fragment(), anchor);
        // A non-empty text shows that the page was loaded and not merely titled.
        QVERIFY(!window->Browser->toPlainText().trimmed().isEmpty());
    }

    // The index links every page, and its links lead there; Back returns.
    void indexLinksEveryTopic() {
        QtHelpViewer viewer;
        viewer.ShowIndex();
        HelpWindow* window = viewer.Window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto pages = HelpTopicPages();
        QVERIFY(pages.size() >= 8);
        // Each page the help knows must be linked from the index as its topic plus ".html", and
        // must have a title.
        for (const auto& [topic, title] : pages) {
            QVERIFY2(!linkPosition(window->Browser, topic + ".html").isNull(), qPrintable(topic));
            QVERIFY(!title.isEmpty());
        }
        // linkPosition gives viewport coordinates, which is why the click goes to the viewport and
        // not to the browser.
        QTest::mouseClick(window->Browser->viewport(), Qt::LeftButton, {},
                          linkPosition(window->Browser, "IDH_users.html"));
        QCOMPARE(window->windowTitle(), QString("User accounts"));
        QVERIFY(window->BackButton->isEnabled());
        window->BackButton->click();
        QCOMPARE(window->windowTitle(), IndexTitle);
    }

    // While a modal dialog is open, the help it opened can still be used,
    // and it stays open when the dialog goes.
    void helpWindowWorksOverAModalDialog() {
        QtHelpViewer viewer;
        // The window is made before any modal dialog exists; the later ShowTopic reuses it.
        viewer.ShowTopic("IDH_users"); // made before the dialog
        auto* dialog = new QDialog;
        QString titleAfterClick;
        WhenModal inside([&](QDialog* modal) {
            viewer.ShowTopic("IDH_login_window");
            HelpWindow* window = viewer.Window();
            if (QTest::qWaitForWindowExposed(window)) {
                // Through the window system, which drops input to blocked
                // windows.
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  window->IndexButton->mapTo(window, QPoint(10, 10)));
                titleAfterClick = window->windowTitle();
            }
            modal->reject();
        });
        // exec blocks until the WhenModal callback rejects the dialog; the help window must still
        // be open after the dialog is deleted.
        dialog->exec();
        delete dialog;
        QCOMPARE(titleAfterClick, IndexTitle);
        QVERIFY(viewer.Window());
        QVERIFY(viewer.Window()->isVisible());
        QCOMPARE(viewer.Window()->windowTitle(), IndexTitle);
    }

    // Escape closes the help window, also over a modal dialog, which stays
    // open: real keys on a desktop of its own, in a child.
    void escapeClosesTheHelpWindow() { RUN_CHILD_ON_DESKTOP(ChildVariable, 4); }
};

// In the child, on the desktop: the keys.
class TestHelpKeys : public QObject {
    Q_OBJECT
private slots:
    void escapeClosesTheWindow() {
        QtHelpViewer viewer;
        viewer.ShowTopic("IDH_users");
        HelpWindow* window = viewer.Window();
        QVERIFY(isActive(window));
        QVERIFY(pressKey("Escape"));
        // QTRY_VERIFY polls, since the X server delivers the key asynchronously.
        QTRY_VERIFY(!window->isVisible());
    }
    void escapeClosesTheHelpAndNotTheDialog() {
        QtHelpViewer viewer;
        QDialog dialog;
        bool helpClosed = false, dialogOpen = false;
        WhenModal inside([&](QDialog* modal) {
            viewer.ShowTopic("IDH_login_window");
            HelpWindow* window = viewer.Window();
            // If the focus never comes or xdotool fails, both flags stay false and the checks
            // fail, while reject still ends exec so the test does not hang.
            if (isActive(window) && pressKey("Escape")) {
                helpClosed = QTest::qWaitFor([&] { return !window->isVisible(); });
                // The pause gives an Escape that wrongly reached the dialog time to close it
                // before its visibility is checked.
                QTest::qWait(100);
                dialogOpen = modal->isVisible();
            }
            modal->reject();
        });
        dialog.exec();
        QVERIFY(helpClosed);
        QVERIFY(dialogOpen);
    }
};

int main(int argc, char** argv) {
    // Read before QApplication is made and then unset, so processes started from here do not
    // inherit it.
    const bool child = qEnvironmentVariableIsSet(ChildVariable);
    qunsetenv(ChildVariable);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (child) {
        TestHelpKeys test;
        return runTests(&test, argc, argv);
    }
    TestHelp test;
    return runTests(&test, argc, argv);
}

#include "tst_help.moc"
