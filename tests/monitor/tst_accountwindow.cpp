/*
 * Tests the account window (TMainForm) by driving its menu items, toolbar buttons and tabs by
 * object name, then checking the program's global state (LoggedIn, SessionOpen, OnlineDetection,
 * saved settings) and what the window shows. Each test runs on a fresh set of helpers: init
 * creates the core state, a temporary home, a fake clock, recorded message boxes, a fake line, the
 * database and a dialog host, and cleanup undoes them in the reverse order once any open session
 * is closed and the window is freed. Dialogs the window asks the host for are only counted by
 * DialogCounter and close themselves, so no test blocks on one. Restrictions, users and tariffs
 * are written per test through the same calls the program uses.
 */
#include "../core/LineDoubles.h"
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "controls/TabControls.h"
#include "core/GlobalUnit.h"
#include "core/Monitor.h"
#include "core/Session.h"
#include "core/Tariff.h"
#include "core/UserRecords.h"
#include "core/Views.h"
#include "gui/DialogShow.h"
#include "monitor/MainApp.h"
#include "monitor/Properties.h"
#include "platform/Help.h"
#include "reports/Bill.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Objects freed with deleteLater go only when DeferredDelete events are delivered, and a test
// never returns to the event loop; sending them here, for every receiver, lets a QPointer to a
// closed window read null.
void releaseDeferred() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Null both when no window is open and when MainForm holds something that is not a TMainForm,
// since qobject_cast checks the type.
TMainForm* accountWindow() {
    return qobject_cast<TMainForm*>(MainForm.data());
}

// A menu's items as "name=caption", separators as "-", hidden items marked.
QStringList menuItems(const QMenu* menu) {
    // For example a separator gives "-" and the hidden wizard item gives "SetupWizard1=Setup
    // &Wizard (hidden)", so one QStringList comparison checks the order, the names, the captions
    // and the visibility together.
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            items << "-";
        else
            items << action->objectName() + '=' + action->text() +
                         (action->isVisible() ? "" : " (hidden)");
    }
    return items;
}

// The dialogs this window opens, counted; each closes itself at once.
struct DialogCounter {
    // Times each dialog was requested; value() gives 0 for an id never requested, which the tests
    // compare against.
    QMap<DialogId, int> opened;
    // The factory counts the request and returns a parentless QDialog whose reject is queued with
    // a zero timer, so it closes at the next event loop turn whether it is shown modally or not.
    // The lambda captures this, so the counter must stay alive while the host can call it; cleanup
    // resets the host on every test.
    void watch(DialogShow& host, DialogId id) {
        host.registerDialog(id, [this, id] {
            ++opened[id];
            auto* dialog = new QDialog;
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return dialog;
        });
    }
};

} // namespace

class TestAccountWindow : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Held by pointer so init and cleanup can build and destroy them in a fixed order on every
    // test, not in member order.
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<FakeLine> line;
    std::unique_ptr<DialogShow> host;
    DialogCounter dialogs;

    // Users given as "name:restrictions", stored as user 1, 2, ...; user 1
    // is the administrator.
    void addUsers(const QStringList& users) {
        // "ann:5" gives login "ann" with restrictions 5; a name without a colon gives an empty
        // second section, which toInt reads as 0. Users are numbered in list order, starting at 1.
        for (const QString& user : users) {
            TUserInfo info;
            info.LoginName = user.section(':', 0, 0);
            info.Restrictions = user.section(':', 1).toInt();
            info.AccountType = "Monthly";
            info.BillDate = "1";
            // QVERIFY here returns only from this helper, not from the calling test.
            QVERIFY(AddEditUser(info));
        }
        // The user count is read back from the settings after the additions so NumberOfUsers
        // matches what was stored.
        ReadRegInteger("NumberOfUsers", "General", NumberOfUsers);
    }
    // As the login dialog does.
    static void logIn(int user) {
        // Only user 1 is logged in with the administrator flag.
        LogInAs(user, user == 1);
        QVERIFY(LoggedIn);
    }
    static TMainForm* openWindow() {
        ShowMainForm();
        // Lets the queued work of showing run before the window is looked up.
        QCoreApplication::processEvents();
        return accountWindow();
    }
    template <typename T = QObject> static T* find(const char* name) {
        // Searching no window gives null, and any miss is warned about with the name so a failing
        // test says which control it lacked.
        T* object = MainForm ? MainForm->findChild<T*>(name) : nullptr;
        if (!object)
            qWarning("no %s", name);
        return object;
    }
    static bool enabled(const char* name) {
        // Some names belong to actions and some to widgets; an action of that name is checked
        // first and the widget search runs only when there is none.
        if (auto* action = MainForm->findChild<QAction*>(name))
            return action->isEnabled();
        return find<QWidget>(name)->isEnabled();
    }

private slots:
    // A small font, as the window's pixel sizes assume.
    void initTestCase() {
        // Set for the whole application before any window is built, so the pixel sizes and status
        // panel widths the tests compare are measured against an 11 pixel font.
        QFont small("Liberation Sans");
        small.setPixelSize(11);
        QApplication::setFont(small);
    }
    void init() {
        // Core state first, since the helpers after it and the database may rely on it; the
        // database is opened only once home, clock, messages and line exist.
        core.emplace();
        home = std::make_unique<TempHome>();
        clock = std::make_unique<FakeClock>();
        messages = std::make_unique<RecordingMessages>();
        line = std::make_unique<FakeLine>();
        QVERIFY(OpenDatabase());
        QuietSettings();
        // The host is installed before the account window's dialogs are registered on it, and the
        // counter is emptied then hooked to this test's new host for the six dialogs the tests
        // count.
        host = std::make_unique<DialogShow>();
        setDialogHost(host.get());
        registerAccountWindow(*host);
        dialogs = {};
        for (DialogId id : {DialogId::Settings, DialogId::Wizard, DialogId::Report,
                            DialogId::TipOfTheDay, DialogId::About, DialogId::SessionPrint})
            dialogs.watch(*host, id);
    }
    void cleanup() {
        // A session still open is closed while the window exists, so closing it can still update
        // the window.
        if (SessionOpen)
            CloseSession();
        // Deleting the window, then delivering deferred deletes, must leave AccountWindow() empty
        // before the host and the database go.
        delete MainForm.data();
        releaseDeferred();
        QVERIFY(!AccountWindow());
        host.reset();
        CloseDatabase();
        line.reset();
        messages.reset();
        clock.reset();
        home.reset();
        core.reset();
    }

    // The core reaches these components by name (to enable, show or check
    // them, the restrictions among them): each is on the window under its
    // name exactly once, so a renamed one fails here instead of silently
    // escaping a restriction.
    void everyNamedControlIsOnTheWindow() {
        // Built without showing; its children exist from construction.
        const TMainForm window;
        QStringList faults;
        // Walks the enum values 0 through UserNameCombo, each named by AccountControlName.
        for (int c = 0; c <= int(AccountControl::UserNameCombo); ++c) {
            const QString name = AccountControlName(AccountControl(c));
            qsizetype found = 0;
            for (const QObject* object : window.findChildren<QObject*>(name))
                found += qobject_cast<const QAction*>(object) || object->isWidgetType();
            if (found != 1)
                faults << QString("%1 found %2 times").arg(name).arg(found);
        }
        // All faults are collected first so one failure lists every misnamed control.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void theFrameHasItsMenusToolbarAndStatusBar() {
        TMainForm window;
        QCOMPARE(window.windowTitle(), QString("Wendrel Account Information"));
        // 607 wide, and wider by what the status panels needed for the font.
        int grown = 0;
        // The client height, without the menu bar, is fixed at 456 whatever the font.
        QCOMPARE(window.height() - window.menuBar()->sizeHint().height(), 456);

        QStringList menus;
        for (const QAction* menu : window.menuBar()->actions())
            menus << menu->menu()->objectName() + '=' + menu->text();
        QCOMPARE(menus, (QStringList{"File1=&File", "View1=&View", "Help1=&Help"}));
        QCOMPARE(menuItems(window.findChild<QMenu*>("File1")),
                 (QStringList{"Loginasadifferentuser1=User Log In", "Logout2=User Log Out", "-",
                              "Disableautosessionopenclose2=Automatic Online Detection",
                              "Opensession1=&Open Session", "CloseSession1=&Close Session", "-",
                              "PrintSetup1=Print &Setup",
                              "Printsessioninformation1=&Print Session Information", "-",
                              "Savesessioninfoas1=&Save Session Info As...", "-",
                              "Close1=&Close Account Window", "-",
                              "CloseandexitWendrel1=Close And &Exit Wendrel"}));
        // Automatic online detection starts checked on a fresh window.
        QVERIFY(window.findChild<QAction*>("Disableautosessionopenclose2")->isChecked());
        QCOMPARE(menuItems(window.findChild<QMenu*>("View1")),
                 (QStringList{"Accountbill1=Account &Bill", "Sessionreports1=&Session Reports", "-",
                              "Settings1=&Settings"}));
        QCOMPARE(
            menuItems(window.findChild<QMenu*>("Help1")),
            (QStringList{"HelpIndex1=&Help Index", "SetupWizard1=Setup &Wizard (hidden)",
                         "Tipoftheday1=&Tip Of The Day", "-", "AboutWendrel1=&About Wendrel"}));

        // The toolbar: buttons in their groups, with their hints and pictures.
        QStringList buttons;
        for (QAction* action : window.findChild<QToolBar*>("ToolBar1")->actions()) {
            if (action->isSeparator()) {
                buttons << "-";
                continue;
            }
            // Each non-separator action must sit on a QToolButton of 55 by 54 with a 48 pixel
            // picture that differs between the normal and disabled modes, so a disabled button
            // looks different.
            auto* button = qobject_cast<QToolButton*>(
                window.findChild<QToolBar*>("ToolBar1")->widgetForAction(action));
            QVERIFY(button);
            QCOMPARE(button->size(), QSize(55, 54));
            QVERIFY(!button->icon().pixmap(48, 48, QIcon::Normal).isNull());
            QVERIFY(button->icon().pixmap(48, 48, QIcon::Normal).toImage() !=
                    button->icon().pixmap(48, 48, QIcon::Disabled).toImage());
            buttons << button->objectName() + '=' + button->toolTip();
        }
        QCOMPARE(buttons, (QStringList{"ToolButton1=User Login", "ToolButton2=User Logout",
                                       "ToolButton3=Open Session", "ToolButton6=Close Session", "-",
                                       "ToolButton7=Account Reports", "ToolButton8=Account Bill",
                                       "-", "ToolButton10=Settings", "ToolButton12=Print", "-",
                                       "ToolButton11="}));
        // Close Session starts disabled because no session is open.
        QVERIFY(!window.findChild<QToolButton*>("ToolButton6")->isEnabled());
        QVERIFY(window.findChild<QToolButton*>("ToolButton3")->autoRaise()); // flat by default

        const QStringList panels{"Not logged on", "Time online : NA", "Session Cost : NA",
                                 "Total Cost : NA", ""};
        // Base widths: a panel may be wider than these for the font, never narrower.
        const int widths[] = {120, 120, 155, 130, 50};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(window.StatusPanelText(i), panels[i]);
            auto* panel = window.statusBar()->findChild<QLabel*>(QString("StatusPanel%1").arg(i));
            QVERIFY(panel->width() >= widths[i]);
            grown += panel->width() - widths[i];
        }

        // For example panels of 125, 120, 160, 130 and 50 give grown = 5 + 0 + 5 + 0 + 0 = 10, so
        // the window must be 617 wide.
        QCOMPARE(window.width(), 607 + grown);

        // The pages in the window's order; the Other Charges tab never shows.
        TPageExControl* pages = window.PageControl1();
        QVERIFY(pages->ButtonStyle() && pages->FlatButtons() && pages->HotTrack());
        QCOMPARE(pages->cursor().shape(), Qt::PointingHandCursor);
        QStringList tabs;
        // Five tab captions against six pages: TabSheet4 (Other Charges) has a page but no tab.
        for (int i = 0; i < pages->Tabs().Count(); ++i)
            tabs << pages->Tabs().Get(i);
        QCOMPARE(tabs, (QStringList{"Sessions", "Phone Charges", "Programs", "Alarms", "Users"}));
        QStringList sheets;
        for (int i = 0; i < pages->GetPageCount(); ++i)
            sheets << pages->GetPage(i)->findChild<QWidget*>()->objectName();
        QCOMPARE(sheets, (QStringList{"TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                                      "TabSheet1", "TabSheet6"}));
        // Asking to show TabSheet4's tab is ignored; it stays hidden.
        window.SetPageTabVisible(AccountPage::TabSheet4, true);
        QVERIFY(!window.Sheet(AccountPage::TabSheet4)->TabVisible());

        auto* label = window.findChild<QLabel*>("Label6");
        QCOMPARE(label->text(), QString("Select the user account you want to access :"));
        // The prompt is drawn in dark red, 0x80 red with no green or blue.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
        QVERIFY(window.findChild<QComboBox*>("UserNameCombo"));
        QCOMPARE(window.findChild<QPushButton*>("Button1")->text(), QString("&Close"));
    }

    // A larger desktop font widens the panels (and the window) so that the
    // usual texts are not cut off.
    void theStatusPanelsFitTheirTextsInALargeFont() {
        const QFont small = QApplication::font();
        QFont large("DejaVu Sans");
        large.setPixelSize(15);
        QApplication::setFont(large);
        // The guard restores the small font even when a QVERIFY below returns early, so later
        // tests keep their expected widths.
        const auto restore = qScopeGuard([&] { QApplication::setFont(small); });
        TMainForm window;
        // Long but usual texts: over a hundred hours online, a cost with three decimals, a four
        // digit total and a full time of day.
        const QStringList texts{"Not logged on", "Time online : 123:59:59",
                                "Session Cost : " + FormatCurrency(12.34567, 3),
                                "Account Cost : " + FormatCurrency(1234.56),
                                TimeToStr(QTime(23, 59, 59))};
        // Shown so the layout gives the panels their real geometry.
        window.show();
        int right = 0;
        for (int i = 0; i < 5; ++i) {
            auto* panel = window.statusBar()->findChild<QLabel*>(QString("StatusPanel%1").arg(i));
            window.SetStatusPanel(i, texts[i]);
            // Each panel's inner width must hold its text at the large font; a failure names the
            // text that was cut.
            QVERIFY2(panel->contentsRect().width() >=
                         panel->fontMetrics().horizontalAdvance(texts[i]),
                     qPrintable(texts[i]));
            right = std::max(right, panel->geometry().right());
        }
        QVERIFY(window.width() > 607);
        // The rightmost panel must end inside the status bar, not past it.
        QVERIFY(right < window.statusBar()->width());
    }

    // "Close And Exit" and the toolbar's look follow the settings at creation.
    void theSettingsShapeTheFrameAtCreation() {
        // Both flags are read when the window is built, so a second window is needed to see the
        // changed flag.
        AllowToBeExited = false;
        UseStandardToolbar = true;
        TMainForm window;
        QVERIFY(!window.findChild<QAction*>("CloseandexitWendrel1")->isEnabled());
        QVERIFY(!window.findChild<QToolButton*>("ToolButton3")->autoRaise());
        AllowToBeExited = true;
        TMainForm allowed;
        QVERIFY(allowed.findChild<QAction*>("CloseandexitWendrel1")->isEnabled());
    }

    // From the tray's "Account Details" and a left click on the icon; one
    // window while it is open, a fresh one after it was closed, and every
    // close path saves the settings.
    void theTrayOpensTheWindowAndClosingFreesIt() {
        addUsers({"Admin:0", "ann:0"});
        logIn(2);
        TMainAppForm tray;
        // The tray opens the window for ann (user 2), and panel 0 shows her name; a tray click
        // while it is open must return the same window, not a second one.
        tray.findChild<QAction*>("AccountInformation1")->trigger();
        QPointer<TMainForm> first = openWindow();
        QVERIFY(first && first->isVisible());
        QCOMPARE(AccountWindow(), static_cast<AccountWindowView*>(first.data()));
        QCOMPARE(first->StatusPanelText(0), QString("ann"));
        tray.SystemTrayMessage(QSystemTrayIcon::Trigger);
        QCOMPARE(accountWindow(), first.data());

        // Changed before closing so the saved HangupTime proves the close path wrote the settings.
        HangupTime = 12;
        first->findChild<QAction*>("Close1")->trigger();
        // MainForm and AccountWindow() clear at once, while the object itself goes only when
        // deferred deletes are delivered.
        QVERIFY(!MainForm);
        QVERIFY(!AccountWindow());
        int stored = 0;
        QVERIFY(ReadRegInteger("HangupTime", "Properties", stored));
        QCOMPARE(stored, 12);
        releaseDeferred();
        QVERIFY(!first);

        tray.SystemTrayMessage(QSystemTrayIcon::Trigger);
        QPointer<TMainForm> second = openWindow();
        QVERIFY(second);
        HangupTime = 13;
        // Escape activates the Close button and takes the same path: MainForm cleared and the new
        // HangupTime of 13 saved.
        QTest::keyClick(second, Qt::Key_Escape); // the Close button
        QVERIFY(!MainForm);
        QVERIFY(ReadRegInteger("HangupTime", "Properties", stored));
        QCOMPARE(stored, 13);
        releaseDeferred();
        QVERIFY(!second);

        // Logging out closes it too.
        TMainForm* third = openWindow();
        // The logout button logs the user out and closes the window with it.
        third->findChild<QToolButton*>("ToolButton2")->click();
        QVERIFY(!LoggedIn);
        QVERIFY(!MainForm);
    }

    // The session commands and the status panels follow a session that
    // opens and closes while the window is open.
    void aSessionSwitchesTheCommandsAndPanels() {
        // A user with a tariff, so Open Session finds a zone in force and a session actually
        // opens.
        writeTariffedUser();
        NumberOfUsers = 1;
        LoginName = "ann";
        OnlineDetection = true;
        TMainForm* window = openWindow();
        QVERIFY(enabled("ToolButton3") && enabled("Opensession1"));
        QVERIFY(!enabled("ToolButton6") && !enabled("CloseSession1"));

        window->findChild<QToolButton*>("ToolButton3")->click();
        QVERIFY(SessionOpen);
        QVERIFY(ManualSessionOpen);
        QVERIFY(!enabled("ToolButton3") && !enabled("Opensession1"));
        QVERIFY(enabled("ToolButton6") && enabled("CloseSession1"));
        // 30 seconds on the fake clock; the prefix "00:00:3" allows 30 to 39 seconds, whatever
        // rounding the update does.
        clock->advanceSecs(30);
        UpdateSessionInformation();
        QVERIFY(window->StatusPanelText(1).startsWith("Time online : 00:00:3"));
        QVERIFY(window->StatusPanelText(2).startsWith("Session Cost : "));
        QVERIFY(window->StatusPanelText(3).startsWith("Account Cost : "));

        // Closed by the core (the line dropped): the commands switch back.
        CloseSession();
        QVERIFY(enabled("ToolButton3") && !enabled("ToolButton6"));
    }

    // Close Session while the line is still up turns detection off and
    // says so, also when it is off already; while the line is down it only
    // lets automatic detection take over again.
    void closeSessionByHandFollowsTheLine() {
        writeTariffedUser();
        NumberOfUsers = 1;
        OnlineDetection = true;
        TMainForm* window = openWindow();
        // The text contains a bare \r, as the message box receives it.
        const QString warning =
            "Manually closing a session whilst online will disable auto online detection.\rTo "
            "re-enable auto online detection, select it from the file menu or by right clicking "
            "on the system tray icon.";
        auto* detection = window->findChild<QAction*>("Disableautosessionopenclose2");
        // The item turns detection off and on, its mark following.
        for (bool on : {false, true}) {
            detection->trigger();
            QCOMPARE(OnlineDetection, on);
            QCOMPARE(detection->isChecked(), on);
        }
        line->setState(DialupConnected);
        // With the line up, each hand-closed session adds one warning, also in the second round
        // when detection is off already, so the texts grow to 1 and then 2 copies;
        // ManualSessionOpen stays set.
        for (int round = 0; round < 2; ++round) {
            window->findChild<QAction*>("Opensession1")->trigger();
            QVERIFY(SessionOpen);
            window->findChild<QAction*>("CloseSession1")->trigger();
            QVERIFY(!SessionOpen);
            QCOMPARE(messages->texts(), QStringList(round + 1, warning));
            QVERIFY(!OnlineDetection);
            QVERIFY(!detection->isChecked());
            QVERIFY(ManualSessionOpen);
        }
        messages->boxes.clear();
        // With the line down, opening and closing by hand gives no message and clears
        // ManualSessionOpen, handing control back to automatic detection.
        line->drop();
        window->findChild<QToolButton*>("ToolButton3")->click();
        window->findChild<QToolButton*>("ToolButton6")->click();
        QVERIFY(messages->boxes.isEmpty());
        QVERIFY(!ManualSessionOpen);
        // Nothing happens without a session.
        window->findChild<QAction*>("CloseSession1")->trigger();
        QVERIFY(messages->boxes.isEmpty());
    }

    // The mark of both "Automatic Online Detection" items, the tray menu's
    // and the account window's, shows OnlineDetection after every step of
    // the session's life: opening and closing by hand (a close with the line
    // up turns detection off), the line coming and going under the tick,
    // either item clicked, a log-out and a log-in (which closes and reopens
    // the window). A user whose restriction bit 0 denies the item finds
    // both disabled throughout.
    void theDetectionMarkFollowsDetection_data() {
        QTest::addColumn<int>("restrictions");
        QTest::addColumn<QStringList>("steps");
        // Steps are names interpreted by the test below; each row runs them in order and checks
        // both marks after every one.
        QTest::newRow("closed with the line up, opened and closed again")
            << 0 << QStringList{"line up", "tick", "close", "open", "close", "open", "close"};
        QTest::newRow("each item clicked around a session")
            << 0 << QStringList{"toggle window", "line up",       "open", "toggle tray",
                                "close",         "toggle tray",   "tick", "line down",
                                "tick",          "toggle window", "open", "close"};
        QTest::newRow("tray commands with the line up")
            << 0 << QStringList{"line up", "tick", "tray close", "tray open", "tray close"};
        QTest::newRow("log out and in")
            << 0 << QStringList{"line up", "open",  "close",   "log out", "log in", "toggle window",
                                "open",    "close", "log out", "log in",  "open",   "close"};
        // Restrictions 1 sets bit 0, which denies the detection items.
        QTest::newRow("denied the item")
            << 1
            << QStringList{"line up", "tick",    "close",  "toggle window", "toggle tray", "open",
                           "close",   "log out", "log in", "open",          "close"};
    }
    void theDetectionMarkFollowsDetection() {
        QFETCH(int, restrictions);
        QFETCH(QStringList, steps);
        addUsers({"Admin:0", QString("ann:%1").arg(restrictions)});
        // Gives user 2 one zone from minute 0 to 1439, the whole day, on each day type up to
        // PublicHoliday, so sessions can open.
        for (int day = 1; day <= PublicHoliday; ++day) {
            WriteTimeZone(2, day, 1, TimeZoneValues{0, 1439, "0.0100", "0.0000", 0});
            WriteTimeZoneCount(2, day, 1);
        }
        // Steps can leave the line flags set; the guard clears them when the test ends, however it
        // ends.
        const auto lineFlags = qScopeGuard([] { RasOnline = RasConnected = RasDialing = false; });
        TMainAppForm tray;
        // The test runs the tick and the poll itself.
        tray.Timer1()->stop();
        tray.RASCheckTimer()->stop();
        auto trayItem = [&](const char* name) { return tray.findChild<QAction*>(name); };
        auto windowItem = [](const char* name) {
            // Null while logged out, since the window is closed then; check skips the window item
            // in that case.
            return MainForm ? MainForm->findChild<QAction*>(name) : nullptr;
        };
        logIn(2);
        openWindow();

        QString done = "logged in";
        // done lists the steps taken so far, so a failure message shows after which step the marks
        // went wrong.
        auto check = [&] {
            const QByteArray when = done.toUtf8();
            QAction* mark = trayItem("Disableautosessionopenclose1");
            QVERIFY2(mark->isChecked() == OnlineDetection, when);
            // The tray item is usable only while logged in and unrestricted; the window item
            // exists only while logged in, so it needs only the restriction.
            QVERIFY2(mark->isEnabled() == (LoggedIn && restrictions == 0), when);
            if (QAction* item = windowItem("Disableautosessionopenclose2")) {
                QVERIFY2(item->isChecked() == OnlineDetection, when);
                QVERIFY2(item->isEnabled() == (restrictions == 0), when);
            }
        };
        check();
        for (const QString& step : steps) {
            if (step == "line up") {
                line->setState(DialupConnected);
            } else if (step == "line down") {
                line->drop();
            } else if (step == "tick") {
                ConnectionPoll();
                SessionTick();
            } else if (step == "open") {
                windowItem("Opensession1")->trigger();
                QVERIFY(SessionOpen);
            } else if (step == "close") {
                QVERIFY(SessionOpen);
                windowItem("CloseSession1")->trigger();
            } else if (step == "tray open") {
                trayItem("Opennewsession1")->trigger();
                QVERIFY(SessionOpen);
            } else if (step == "tray close") {
                QVERIFY(SessionOpen);
                trayItem("Closethissession1")->trigger();
            } else if (step == "toggle tray") {
                trayItem("Disableautosessionopenclose1")->trigger();
            } else if (step == "toggle window") {
                windowItem("Disableautosessionopenclose2")->trigger();
            } else if (step == "log out") {
                trayItem("LogOut1")->trigger();
                QVERIFY(!LoggedIn);
                QVERIFY(!MainForm);
                // The closed window is freed before the next step can open a new one.
                releaseDeferred();
            } else if (step == "log in") {
                logIn(2);
                openWindow();
            } else {
                QFAIL(qPrintable("no step " + step));
            }
            done += ", " + step;
            check();
            // A QVERIFY2 failure inside check returns only from the lambda; this stops the loop at
            // the first failure so later steps do not pile up errors.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // An "Open Session" that opens nothing leaves automatic detection in
    // charge.
    void openSessionThatOpensNothingLeavesNoManualSession() {
        // Without a tariff no zone is in force, so Open Session opens nothing and must not leave a
        // manual session marked.
        addUsers({"Admin:0", "ann:0"}); // no tariff: no zone in force
        logIn(2);
        TMainForm* window = openWindow();
        window->findChild<QAction*>("Opensession1")->trigger();
        QVERIFY(!SessionOpen);
        QVERIFY(!ManualSessionOpen);
    }

    void settingsAreLockedForOthersThanTheAdministrator() {
        addUsers({"Admin:0", "admin2:0", "bob:0"});
        const QString lockOut = "Only the administrator can change settings!";
        // User 3 is bob, not the administrator; both the menu item and the toolbar button must
        // show the lock-out message and open no dialog.
        logIn(3);
        AdminSettingsLockOut = true;
        TMainForm* window = openWindow();
        window->findChild<QAction*>("Settings1")->trigger();
        window->findChild<QToolButton*>("ToolButton10")->click();
        QCOMPARE(messages->texts(), QStringList(2, lockOut));
        QCOMPARE(dialogs.opened.value(DialogId::Settings), 0);

        // With the lock off, each path opens the settings once, for 2 in all.
        AdminSettingsLockOut = false;
        window->findChild<QAction*>("Settings1")->trigger();
        window->findChild<QToolButton*>("ToolButton10")->click();
        QCOMPARE(dialogs.opened.value(DialogId::Settings), 2);

        // The hidden wizard item goes by the login name, in any case.
        AdminSettingsLockOut = true;
        messages->boxes.clear();
        // The wizard checks the login name without regard to case and not IsAdmin: "aDmIn" passes
        // without the flag, "bob" fails with it.
        LoginName = "aDmIn";
        IsAdmin = false;
        window->SetupWizard1Click();
        QCOMPARE(dialogs.opened.value(DialogId::Wizard), 1);
        LoginName = "bob";
        IsAdmin = true;
        window->SetupWizard1Click();
        QCOMPARE(messages->texts(), QStringList{lockOut});
        QCOMPARE(dialogs.opened.value(DialogId::Wizard), 1);
    }

    // Session Reports and the bill need somebody logged in; the toolbar's
    // Account Reports does not ask.
    void reportsAndBillNeedALoggedInUser() {
        // The bill form is made here so the modal watcher can tell it from other dialogs.
        TBillForm bill;
        int billShown = 0;
        TMainForm window;
        // Logged out, Session Reports and the bill do nothing, while the toolbar's Account Reports
        // opens the report anyway.
        LoggedIn = false;
        window.findChild<QAction*>("Sessionreports1")->trigger();
        window.findChild<QAction*>("Accountbill1")->trigger();
        QCOMPARE(dialogs.opened.value(DialogId::Report), 0);
        window.findChild<QToolButton*>("ToolButton7")->click();
        QCOMPARE(dialogs.opened.value(DialogId::Report), 1);

        LoggedIn = true;
        window.findChild<QAction*>("Sessionreports1")->trigger();
        QCOMPARE(dialogs.opened.value(DialogId::Report), 2);
        for (int i = 0; i < 2; ++i) {
            // A fresh watcher each round rejects the modal as soon as it appears, so the modal
            // call returns; only modals that are this bill are counted.
            WhenModal close([&](QDialog* modal) {
                billShown += modal == &bill;
                modal->reject();
            });
            if (i == 0)
                window.findChild<QAction*>("Accountbill1")->trigger();
            else
                window.findChild<QToolButton*>("ToolButton8")->click();
        }
        QCOMPARE(billShown, 2);

        // Printing, the tip and the about window open through their procedures.
        window.findChild<QAction*>("Printsessioninformation1")->trigger();
        window.findChild<QToolButton*>("ToolButton12")->click();
        window.findChild<QAction*>("Tipoftheday1")->trigger();
        window.findChild<QAction*>("AboutWendrel1")->trigger();
        // Both the print item and the print button count as one SessionPrint each.
        QCOMPARE(dialogs.opened.value(DialogId::SessionPrint), 2);
        QCOMPARE(dialogs.opened.value(DialogId::TipOfTheDay), 1);
        QCOMPARE(dialogs.opened.value(DialogId::About), 1);
    }

    void closeAndExitAsksThenEndsTheProgram() {
        AllowToBeExited = true;
        PromptOnExit = true;
        TMainAppForm main;
        TMainForm* window = openWindow();
        HangupTime = 21;
        // The queued answer is No: the program keeps running, its timers stay active and
        // HangupTime is not written.
        messages->answers = {mbNo};
        window->findChild<QAction*>("CloseandexitWendrel1")->trigger();
        QCOMPARE(messages->texts(),
                 QStringList{"Are you sure you want to exit Wendrel?, doing so will mean internet "
                             "sessions will no longer be monitored."});
        QVERIFY(main.Timer1()->isActive() || main.RASCheckTimer()->isActive());
        int stored = 0;
        QVERIFY(!ReadRegInteger("HangupTime", "Properties", stored));

        // Yes saves the settings, asks the main form to end and stops both timers.
        messages->answers = {mbYes};
        window->findChild<QAction*>("CloseandexitWendrel1")->trigger();
        QVERIFY(ReadRegInteger("HangupTime", "Properties", stored));
        QCOMPARE(stored, 21);
        QVERIFY(main.EndRequested());
        QVERIFY(!main.Timer1()->isActive() && !main.RASCheckTimer()->isActive());
    }

    void theHelpButtonOpensThePagesTopic() {
        // Records requested help topics and index openings instead of opening help.
        RecordingHelp help;
        TMainForm window;
        const QList<QPair<AccountPage, QString>> pages{
            {AccountPage::TabSheet1, "IDH_online_alarms"},
            {AccountPage::TabSheet2, "IDH_session_information"},
            {AccountPage::TabSheet3, "IDH_time_zone_settings"},
            {AccountPage::TabSheet5, "IDH_session_open_programs"},
            {AccountPage::TabSheet6, "IDH_users"},
        };
        // TabSheet4 is left out since its tab never shows; for each other page the help button
        // must ask for exactly that page's topic.
        for (const auto& [page, topic] : pages) {
            window.ShowPage(page);
            QCOMPARE(window.ActivePage(), page);
            window.findChild<QToolButton*>("ToolButton11")->click();
            QCOMPARE(help.topics, QStringList{topic});
            help.topics.clear();
            // F1 on the page opens the same page as its help button.
            const QWidget* on = window.findChild<QWidget*>(AccountPageName(page));
            // F1 uses the nearest helpContext up the parent chain from the page, so the walk stops
            // at the first widget that carries one.
            while (on && !on->property("helpContext").isValid())
                on = on->parentWidget();
            QVERIFY(on);
            QCOMPARE(HelpContextTopic(on->property("helpContext").toInt()), topic);
        }
        // The help index opens the index once and asks for no topic.
        window.findChild<QAction*>("HelpIndex1")->trigger();
        QCOMPARE(help.indexShown, 1);
        QVERIFY(help.topics.isEmpty());
    }

    // Offered on the first showing of the run only, however often the
    // window is closed and opened again.
    void theTipComesOnlyOnTheFirstShowing() {
        addUsers({"Admin:0"});
        logIn(1);
        // Tips on and the run's shown-once flag reset, so the first opening offers the tip.
        ShowTipForm = true;
        AccountWindowShownOnce = false;
        for (int opening = 0; opening < 2; ++opening) {
            TMainForm* window = openWindow();
            // Waits, since the tip can come after the opening returns; a second opening in the
            // same run must not offer it again.
            QTRY_COMPARE(dialogs.opened.value(DialogId::TipOfTheDay), 1);
            window->close();
            releaseDeferred();
        }
        QCOMPARE(dialogs.opened.value(DialogId::TipOfTheDay), 1);
    }

    // The restrictions on the real window: after showing it, and after a
    // change of user while it is open, coming from a user denied everything.
    void restrictionsOnTheWindow_data() {
        QTest::addColumn<int>("restrictions");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QStringList>("hidden");   // page buttons hidden
        QTest::addColumn<QStringList>("disabled"); // controls disabled
        QTest::addColumn<bool>("usersTab");
        QTest::addColumn<bool>("detection"); // both detection items enabled

        // Restrictions are bits; 63 sets bits 0 to 5, all of them.
        const QStringList none;
        QTest::newRow("no restrictions") << 0 << false << none << none << true << true;
        // The administrator carries 63 too, yet nothing is restricted.
        QTest::newRow("administrator") << 63 << true << none << none << true << true;
        // Restriction 2 only removes the Users tab.
        QTest::newRow("user editing") << 2 << false << none << none << false << true;
        // Restriction 8 changes nothing on the window.
        QTest::newRow("logon outside zones") << 8 << false << none << none << true << true;
        QTest::newRow("everything")
            << 63 << false
            << QStringList{"Button2",  "Button3",  "Button4",  "Button5",  "Button6",
                           "Button7",  "Button8",  "Button12", "Button13", "Button14",
                           "Button15", "Button16", "Button18"}
            << QStringList{"CostEdit", "ConnectionEdit", "MinimumChargeRadio",
                           "StandingChargeRadio"}
            << false << false;
    }
    void restrictionsOnTheWindow() {
        QFETCH(int, restrictions);
        QFETCH(bool, administrator);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, disabled);
        QFETCH(bool, usersTab);
        QFETCH(bool, detection);

        // The administrator is user 1; the others carry their restrictions.
        addUsers({QString("Admin:%1").arg(administrator ? restrictions : 0), "denied:63",
                  QString("tested:%1").arg(restrictions)});
        // The tested user is 1 when the row is the administrator, else 3.
        const int tested = administrator ? 1 : 3;
        // A tariff of one zone all day: the zone edits are disabled on a
        // day without zones, whatever the restrictions.
        for (int user : {1, 3}) {
            for (int day = 1; day <= PublicHoliday; ++day) {
                WriteTimeZone(user, day, 1, TimeZoneValues{0, 1439, "0.0100", "0.0000", 0});
                WriteTimeZoneCount(user, day, 1);
            }
        }
        TMainAppForm main;
        // when names the moment in each failure message, "when shown" or "after a change of user".
        auto check = [&](const char* when) {
            const QStringList buttons{"Button2",  "Button3",  "Button4",  "Button5",  "Button6",
                                      "Button7",  "Button8",  "Button12", "Button13", "Button14",
                                      "Button15", "Button16", "Button18"};
            for (const QString& name : buttons) {
                auto* button = MainForm->findChild<QPushButton*>(name);
                QVERIFY2(button, qPrintable(name));
                QVERIFY2(button->isHidden() == hidden.contains(name),
                         qPrintable(name + " " + when));
            }
            for (const char* name :
                 {"CostEdit", "ConnectionEdit", "MinimumChargeRadio", "StandingChargeRadio"})
                QVERIFY2(enabled(name) != disabled.contains(name),
                         qPrintable(name + QString(" ") + when));
            TMainForm* window = accountWindow();
            for (AccountPage page : {AccountPage::TabSheet1, AccountPage::TabSheet2,
                                     AccountPage::TabSheet3, AccountPage::TabSheet5})
                QVERIFY2(window->Sheet(page)->TabVisible(), when);
            QVERIFY2(!window->Sheet(AccountPage::TabSheet4)->TabVisible(), when);
            QVERIFY2(window->Sheet(AccountPage::TabSheet6)->TabVisible() == usersTab, when);
            QVERIFY2(enabled("Disableautosessionopenclose2") == detection, when);
            QVERIFY2(main.findChild<QAction*>("Disableautosessionopenclose1")->isEnabled() ==
                         detection,
                     when);
            // The user combo shows only for the administrator, and panel 0 shows "ADMIN" for user
            // 1, "tested" otherwise.
            QVERIFY2(window->findChild<QComboBox*>("UserNameCombo")->isHidden() == !administrator,
                     when);
            QCOMPARE(window->StatusPanelText(0),
                     administrator ? QString("ADMIN") : QString("tested"));
        };

        // First check: the restrictions applied on a freshly shown window.
        logIn(tested);
        openWindow();
        check("when shown");
        accountWindow()->close();
        releaseDeferred();

        // The window opens for the fully denied user 2, then the tested user logs in while it
        // stays open; the same expectations must hold, so the earlier user's restrictions must not
        // remain.
        logIn(2);
        openWindow();
        logIn(tested);
        check("after a change of user");
    }
};

WENDREL_TEST_MAIN(TestAccountWindow)
#include "tst_accountwindow.moc"
