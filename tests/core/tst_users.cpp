/*
 * Tests logging in and out: LogInAs loads a user's record into the globals and updates the tray
 * and the account window, repairs unusable bill dates, and leaves everything alone when the user
 * does not exist. LogOutUser clears the state unless a session is open. init builds a fresh
 * CoreState, TempStore, FakeClock and RecordingMessages for each test and sets the user count only
 * in memory. The recording tray and window capture what the code under test does to them, so they
 * are created just before the step being checked.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/Tariff.h"
#include "core/Users.h"
#include "platform/Locale.h"

#include <QtTest>

namespace {
// This is the exact text LogOutUser must show when a session is still open.
const QString CloseFirst = "You must close this session before logging out.";
}

class TestUsers : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;

    // An empty login leaves the key without a Login Name. A null billDate writes no Bill Date,
    // while "" writes an empty one; the "weekly empty" and "weekly missing" rows depend on this
    // difference.
    void seedUser(int n, const QString& login, const QString& accountType = "Monthly",
                  const QString& billDate = "15") {
        const QString key = QStringLiteral("User%1").arg(n);
        if (!login.isEmpty())
            WriteRegString("Login Name", key, login);
        WriteRegString("Account Type", key, accountType);
        if (!billDate.isNull())
            WriteRegString("Bill Date", key, billDate);
    }
    static void loginAs(int n, bool admin = false) { LogInAs(n, admin); }
    QString billDate(int n) {
        QString text;
        ReadRegString("Bill Date", QStringLiteral("User%1").arg(n), text);
        return text;
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        clock = std::make_unique<FakeClock>(); // Sunday 15 March 2026, noon
        messages = std::make_unique<RecordingMessages>();
        // Only the in-memory count is set. The stored General count is not written.
        NumberOfUsers = 3;
    }
    void cleanup() {
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // The columns are the stored login, the administrator flag passed to LogInAs, the expected
    // text of panel 0, the expected state of the user switch, and whether the users list is filled
    // once.
    void loginLoadsTheUserAndSetsTrayAndWindow_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("panel0");
        QTest::addColumn<bool>("userSwitch");
        QTest::addColumn<bool>("usersListed");
        // The administrator is shown as "ADMIN" whatever the stored spelling. A user spelled
        // "aDmIn" without the flag keeps its spelling and gets no switch, but its users list is
        // still filled.
        QTest::newRow("administrator") << "Admin" << true << "ADMIN" << true << true;
        QTest::newRow("user named admin") << "aDmIn" << false << "aDmIn" << false << true;
        QTest::newRow("ordinary user") << "bob" << false << "bob" << false << false;
    }
    void loginLoadsTheUserAndSetsTrayAndWindow() {
        QFETCH(QString, login);
        QFETCH(bool, admin);
        QFETCH(QString, panel0);
        QFETCH(bool, userSwitch);
        QFETCH(bool, usersListed);
        seedUser(2, login, "Monthly", "15");
        WriteRegString("Creation Date", "User2", "01/02/2026");
        // A Restrictions value of 1 sets only bit 0.
        WriteRegInteger("Restrictions", "User2", 1);
        WriteRegInteger("NumberOfAlarms", "User2", 2);
        WriteRegInteger("NumberOfPrograms", "User2", 3);
        // Each of the alarms and programs counted above gets a key with Use set to 1.
        for (const char* item : {"Alarm1", "Alarm2", "Programs1", "Programs2", "Programs3"})
            WriteRegInteger("Use", QString("User2\\") + item, 1);
        // With automatic opening off, no session is open after login. So the close items must be
        // disabled and the open item enabled.
        AutoOpenSession = false;
        RecordingTray tray;
        RecordingAccountWindow window;

        loginAs(2, admin);

        QVERIFY(LoggedIn);
        QCOMPARE(CurrentUser, 2);
        QCOMPARE(LoginName, login);
        QCOMPARE(UserCreationDate, QString("01/02/2026"));
        QCOMPARE(Restrictions, 1);
        QCOMPARE(NumberOfAlarms, 2);
        QCOMPARE(NumberOfPrograms, 3);
        // The account type "Monthly" loads as 1.
        QCOMPARE(AccountType, 1);
        QCOMPARE(AccountStartDate, CalculateAccountStartDate());
        QCOMPARE(AccountEndDate, CalculateEndAccountDate(AccountStartDate));
        QVERIFY(!AccountStartDate.isEmpty());
        QVERIFY(OnlineDetection);
        QCOMPARE(DisplayedDayType, CalculateCurrentDay());
        QCOMPARE(messages->boxes.size(), 0);

        // The default of true means an item that was never set fails this check. Only an explicit
        // disable passes.
        QCOMPARE(tray.enabled.value(TrayItem::CloseSession, true), false);
        QCOMPARE(tray.enabled.value(TrayItem::OpenSession), true);
        QCOMPARE(tray.enabled.value(TrayItem::Settings), true);
        QCOMPARE(tray.enabled.value(TrayItem::UserLogOut), true);
        // Bit 0 denies time-zone editing, and with it the detection switch;
        // with the account window open its restrictions pass the
        // administrator by.
        QCOMPARE(tray.enabled.value(TrayItem::AutomaticOnlineDetection, true), admin);
        QCOMPARE(tray.checked.value(TrayItem::AutomaticOnlineDetection), true);

        QCOMPARE(window.displayedDay, DisplayedDayType);
        QCOMPARE(window.panels.value(0), panel0);
        QCOMPARE(window.panels.value(3), "Account Cost : " + FormatCurrency(AccountCost));
        QCOMPARE(window.userSwitch(), int(userSwitch));
        // The administrator is shown no page, and every other user is shown TabSheet2.
        QCOMPARE(window.pagesShown, admin ? QStringList() : QStringList{"TabSheet2"});
        QCOMPARE(window.usersListFills, usersListed ? 1 : 0);
        // Each of these commands must have been disabled explicitly, since the default of true
        // would fail.
        QCOMPARE(window.commandsEnabled.value("Disableautosessionopenclose2", true), false);
        QCOMPARE(window.commandsEnabled.value("CloseSession1", true), false);
        QCOMPARE(window.commandsEnabled.value("ToolButton6", true), false);
        QCOMPARE(window.commandsEnabled.value("ToolButton3"), true);
        QCOMPARE(window.commandsEnabled.value("Logout2"), true);
        QVERIFY(!window.closed);
    }

    // Values missing from a record read as nothing, never as what the user
    // logged in before had.
    void aRecordMissingValuesInheritsNothing() {
        // User 1 carries restrictions 63 and nonzero counts. User 2 carries none of them, so
        // logging in as user 2 must reset each value to zero or empty.
        seedUser(1, "admin");
        WriteRegString("Creation Date", "User1", "01/01/2026");
        WriteRegInteger("Restrictions", "User1", 63);
        WriteRegInteger("NumberOfAlarms", "User1", 4);
        WriteRegInteger("NumberOfPrograms", "User1", 5);
        seedUser(2, "bob");
        RecordingTray tray;
        loginAs(1);
        QCOMPARE(Restrictions, 63);

        loginAs(2);

        QVERIFY(LoggedIn);
        QCOMPARE(LoginName, QString("bob"));
        QCOMPARE(Restrictions, 0);
        QCOMPARE(NumberOfAlarms, 0);
        QCOMPARE(NumberOfPrograms, 0);
        QCOMPARE(UserCreationDate, QString());
        // With restrictions 0, the detection switch is enabled again for bob.
        QCOMPARE(tray.enabled.value(TrayItem::AutomaticOnlineDetection), true);
    }

    // A damaged count must not size the session's tables: it is bounded by
    // the keys below the user.
    void damagedCountsAreBoundedByTheKeys() {
        seedUser(1, "admin");
        // The counts are near the int maximum, but only one Alarm1 key and one Programs1 key
        // exist. After login each count must land between 1 and 2.
        WriteRegInteger("NumberOfAlarms", "User1", 0x7ffffffe);
        WriteRegInteger("NumberOfPrograms", "User1", 0x7fffffff);
        WriteRegInteger("AlarmType", "User1\\Alarm1", 0);
        WriteRegString("Filename", "User1\\Programs1", "/bin/true");
        loginAs(1);
        QVERIFY(LoggedIn);
        QVERIFY2(NumberOfAlarms >= 1 && NumberOfAlarms <= 2,
                 qPrintable(QString::number(NumberOfAlarms)));
        QVERIFY2(NumberOfPrograms >= 1 && NumberOfPrograms <= 2,
                 qPrintable(QString::number(NumberOfPrograms)));
    }

    void unusableBillDatesAreRepaired_data() {
        QTest::addColumn<QString>("accountType");
        // A null expected value for a row stands for no stored Bill Date at all.
        QTest::addColumn<QString>("stored"); // null: no value at all
        QTest::addColumn<QString>("expected");
        // "Today" is the fake clock's 15 March 2026, formatted with DateToStr.
        const QString today = DateToStr(QDate(2026, 3, 15));
        // For a weekly account only 1 to 7 is kept. Anything else, including empty, missing or
        // text, becomes "1".
        QTest::newRow("weekly 0") << "Weekly"
                                  << "0"
                                  << "1";
        QTest::newRow("weekly empty") << "Weekly"
                                      << ""
                                      << "1";
        QTest::newRow("weekly missing") << "Weekly" << QString() << "1";
        QTest::newRow("weekly text") << "Weekly"
                                     << "Mon"
                                     << "1";
        QTest::newRow("weekly 8") << "Weekly"
                                  << "8"
                                  << "1";
        QTest::newRow("weekly -2") << "Weekly"
                                   << "-2"
                                   << "1";
        QTest::newRow("weekly 7 kept") << "Weekly"
                                       << "7"
                                       << "7";
        // For a monthly account a day below 1 becomes "1", while 31 and even 45 are kept.
        QTest::newRow("monthly 0") << "Monthly"
                                   << "0"
                                   << "1";
        QTest::newRow("monthly -5") << "Monthly"
                                    << "-5"
                                    << "1";
        QTest::newRow("monthly 31 kept") << "Monthly"
                                         << "31"
                                         << "31";
        QTest::newRow("monthly 45 kept") << "Monthly"
                                         << "45"
                                         << "45";
        // An unknown type is checked like a weekly one, so 9 falls outside 1 to 7 and becomes "1".
        QTest::newRow("other type counts as weekly") << "Daily"
                                                     << "9"
                                                     << "1";
        // Quarterly and yearly accounts need a full valid date. A bare day number, text, an
        // impossible date or no value at all becomes today's date.
        QTest::newRow("quarterly date kept") << "Quarterly"
                                             << "15/02/1998"
                                             << "15/02/1998";
        QTest::newRow("quarterly day number") << "Quarterly"
                                              << "15" << today;
        QTest::newRow("yearly no date") << "Yearly"
                                        << "soon" << today;
        // The type is spelled "yearly" in lower case. It is still treated as yearly, since a
        // weekly check would give "1" instead of today.
        QTest::newRow("yearly 31 February") << "yearly"
                                            << "31/02/1998" << today;
        QTest::newRow("yearly missing") << "Yearly" << QString() << today;
    }
    void unusableBillDatesAreRepaired() {
        QFETCH(QString, accountType);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        seedUser(2, "bob", accountType, stored);
        loginAs(2);
        QVERIFY(LoggedIn);
        QCOMPARE(billDate(2), expected);
    }

    // Without a user to log in, the login dialog's path is taken and the
    // database is left as it was.
    void noSuchUserLeadsBackToTheLoginForm_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("previousAfter");
        // Each row has no loadable user: user 5 has no key, user 2 has no login name, and user 4
        // has a login but lies beyond the count of 3.
        QTest::newRow("number with no key") << 3 << 5 << 0;
        QTest::newRow("key without login name") << 3 << 2 << 0;
        QTest::newRow("key beyond the count") << 3 << 4 << 0;
        // Only when there are no users does PreviousUser take the requested number. In every other
        // row it ends at 0.
        QTest::newRow("no users yet") << 0 << 2 << 2;
    }
    void noSuchUserLeadsBackToTheLoginForm() {
        QFETCH(int, users);
        QFETCH(int, user);
        QFETCH(int, previousAfter);
        // Both keys hold the weekly bill date "0", which a login would repair to "1". Finding "0"
        // afterwards shows that neither record was loaded or written.
        seedUser(2, QString(), "Weekly", "0");
        seedUser(4, "stale", "Weekly", "0");
        NumberOfUsers = users;
        RecordingTray tray;
        RecordingAccountWindow window;

        loginAs(user);

        QVERIFY(!LoggedIn);
        QCOMPARE(PreviousUser, previousAfter);
        QCOMPARE(billDate(2), QString("0"));
        QCOMPARE(billDate(4), QString("0"));
        // The request for user 5 must not create its key.
        QVERIFY(!db->store().keyExists(ProductPath("User5")));
        // Neither the tray nor the window may be touched.
        QCOMPARE(tray.calls, 0);
        QVERIFY(window.calls.isEmpty());
    }

    void logoutClearsStateWindowAndTray() {
        seedUser(2, "bob");
        loginAs(2);
        QVERIFY(LoggedIn);
        // These are set to nonzero values so that logout's reset to zero can be seen.
        SessionCount = 4;
        NumberOfTimeZones = 3;
        NumberOfAlarms = 2;
        // The recorders are created after the login, so they capture only what the logout does.
        RecordingTray tray;
        RecordingAccountWindow window;

        LogOutUser();

        QVERIFY(!LoggedIn);
        QCOMPARE(CurrentUser, 0);
        QCOMPARE(SessionCount, 0);
        QCOMPARE(NumberOfTimeZones, 0);
        QCOMPARE(NumberOfAlarms, 0);
        QCOMPARE(window.panels.value(0), QString("Not logged in"));
        QCOMPARE(window.panels.value(1), QString("Time online : NA"));
        QCOMPARE(window.panels.value(2), QString("Session Cost : NA"));
        QCOMPARE(window.panels.value(3), QString("Account Cost : NA"));
        QCOMPARE(window.accountItems, QStringList());
        for (const char* sheet : {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5"})
            QCOMPARE(window.tabsVisible.value(sheet, true), false);
        QCOMPARE(window.commandsEnabled.value("Logout2", true), false);
        QVERIFY(window.closed);
        // Closing the window must be the last thing done to it.
        QCOMPARE(window.calls.last(), QString("close"));
        for (TrayItem item : {TrayItem::UserLogOut, TrayItem::AutomaticOnlineDetection,
                              TrayItem::OpenSession, TrayItem::CloseSession, TrayItem::Settings})
            QCOMPARE(tray.enabled.value(item, true), false);
        // These tray items must not be touched by logout at all.
        for (TrayItem item : {TrayItem::AccountDetails, TrayItem::UserLogIn, TrayItem::Exit})
            QVERIFY(!tray.enabled.contains(item));
    }

    void logoutDuringASessionChangesNothing() {
        seedUser(2, "bob");
        loginAs(2);
        // The session is marked open in memory only, which is enough to stop the logout.
        SessionOpen = true;
        RecordingTray tray;
        RecordingAccountWindow window;

        LogOutUser();

        // Exactly one message is shown, and the tray and window stay untouched.
        QCOMPARE(messages->texts(), QStringList{CloseFirst});
        QVERIFY(LoggedIn);
        QCOMPARE(CurrentUser, 2);
        QCOMPARE(tray.calls, 0);
        QVERIFY(window.calls.isEmpty());
    }
};

WENDREL_TEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
