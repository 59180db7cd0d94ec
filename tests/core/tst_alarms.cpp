/*
 * Tests the alarm checks. Each test stores alarms for user 1, writes the session, account and
 * daily figures into the core's globals, and calls CheckAlarms, either directly or through tick().
 * It then compares the message boxes, the sounds played, the hang-ups and the ordered log. init
 * builds fresh core state, a temporary store and doubles for the clock, messages, sound, line and
 * main window, with user 1 logged in. cleanup destroys them in the reverse order. The message
 * recorder's whileOpen hook writes each box text into the same log the main window writes to, so
 * the log shows the raise and timer calls on both sides of each box.
 */
#include "CoreState.h"
#include "LineDoubles.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "core/Alarms.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "core/Views.h"
#include "platform/Locale.h"
#include "platform/Sound.h"

#include <QtTest>

#include <limits>

namespace {

// Appends an alarm of user 1; what the test leaves out is 0 or empty.
void addAlarm(const AlarmValues& alarm) {
    // AppendAlarm returns the new alarm count, as the tests below check with 1 and 2.
    AppendAlarm(1, alarm);
}

} // namespace

class TestAlarms : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sound;
    std::unique_ptr<FakeLine> line;
    std::unique_ptr<RecordingMainWindow> mainWindow;
    // What the main window is asked, in order, with the message boxes.
    QStringList log;

    // Writes the globals that CheckAlarms reads.
    void setFigures(int seconds, double sessionCost, double accountCost, int dailySeconds,
                    double dailyCost) {
        SessionSeconds = seconds;
        SessionCost = sessionCost;
        AccountCost = accountCost;
        DailyTimeOnline = dailySeconds;
        DailyCost = dailyCost;
    }

    // A whole-day zone at a cent a second, and an open session.
    void openSession() {
        // Writes one zone for each of the day numbers 1 to 8, so DetermineCurrentTimeZone finds a
        // zone whatever the day.
        for (int day = 1; day <= 8; ++day) {
            WriteTimeZoneCount(1, day, 1);
            WriteTimeZone(1, day, 1, {0, 0, "0.6", "", 1});
        }
        OpenSession();
        QVERIFY(SessionOpen);
    }

    // The session tick's session part.
    void tick() {
        // Without an open session the tick does nothing, as in the nested ticks once a hang-up has
        // closed the session.
        if (!SessionOpen)
            return;
        // The zone has to be found before the figures are updated, and the figures before the
        // alarms are checked.
        CurrentTimeZone = DetermineCurrentTimeZone();
        UpdateSessionInformation();
        CheckAlarms();
    }

private slots:
    void init() {
        // Fresh core state for each test, so no alarm or fire count carries over between tests.
        core.emplace();
        db = std::make_unique<TempStore>();
        ModemCorrectionFactor = 0;
        PlaySoundOnConnect = PlaySoundOnDisconnect = false;
        clock = std::make_unique<FakeClock>(); // Sunday 15 March 2026, 12:00
        messages = std::make_unique<RecordingMessages>();
        // The hook runs while a box is open, so the box text lands in the log between the calls
        // made before and after it.
        messages->whileOpen = [this](const RecordingMessages::Box& box) { log << box.text; };
        sound = std::make_unique<RecordingSound>();
        // Every hang-up reaches this double, never a real line.
        line = std::make_unique<FakeLine>();
        // The line reports itself connected, which gives a hang-up something to close.
        line->setState(DialupConnected);
        log.clear();
        // The timer starts off, so each box shows up in the log as "timer on", then the text, then
        // "timer off".
        mainWindow = std::make_unique<RecordingMainWindow>(false, &log);
        WriteRegInteger("NumberOfUsers", "", 1);
        CurrentUser = 1;
        LoggedIn = true;
        // An account period wide enough to cover every clock time used here.
        AccountStartDate = DateToStr(QDate(2020, 1, 1));
        AccountEndDate = DateToStr(QDate(2099, 1, 1));
        // Fire counts start at zero for each test.
        ResetAlarmFireCounts();
    }
    void cleanup() {
        // Torn down in the reverse order of init, with the main window unregistered first and the
        // core state last.
        mainWindow.reset();
        line.reset();
        sound.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    void aDamagedAlarmCountIsBoundedByTheAlarmsThatExist() {
        QCOMPARE(AppendAlarm(1, {}), 1);
        // Overwrites the stored count with the largest int, while only one alarm actually exists.
        WriteRegInteger("NumberOfAlarms", "User1", std::numeric_limits<int>::max());
        RecordingAccountWindow window;
        UpdateAlarmsList();
        // UpdateAlarmsList keeps the count down to the one alarm that exists.
        QCOMPARE(NumberOfAlarms, 1);
        AlarmFireCount.clear();
        // The fire counts are sized from NumberOfAlarms, so the size stays at 2 or less.
        ResetAlarmFireCounts(); // sized by the count: no vast allocation
        QVERIFY(AlarmFireCount.size() <= 2);
    }

    void anAppendedAlarmReadsBackWhole() {
        QCOMPARE(AppendAlarm(1, {}), 1);
        const AlarmValues alarm = {.UseTimeZone = 1,
                                   .StartTime = 540,
                                   .EndTime = 1020,
                                   .Days = 31,
                                   .AlarmType = atCustomMessage,
                                   .HangUpPhone = 1,
                                   .AllowanceTime = 45,
                                   .TotalCost = "2.500",
                                   .CustomMessage = "Time for tea",
                                   .AlarmWaveFile = "None"};
        QCOMPARE(AppendAlarm(1, alarm), 2);
        int count = 0;
        QVERIFY(ReadRegInteger("NumberOfAlarms", "User1", count));
        QCOMPARE(count, 2);
        const AlarmValues read = ReadAlarm(1, 2);
        QCOMPARE(read.UseTimeZone, 1);
        QCOMPARE(read.StartTime, 540);
        QCOMPARE(read.EndTime, 1020);
        QCOMPARE(read.Days, 31);
        QCOMPARE(read.AlarmType, int(atCustomMessage));
        QCOMPARE(read.HangUpPhone, 1);
        QCOMPARE(read.AllowanceTime, 45);
        // TotalCost is kept as text and CostLimit parses it, so "2.500" reads back as 2.5.
        QCOMPARE(read.TotalCost, QString("2.500")); // the text as written
        QCOMPARE(read.CostLimit(), 2.5);
        QCOMPARE(read.CustomMessage, QString("Time for tea"));
        QCOMPARE(read.AlarmWaveFile, QString("None"));
    }

    // An edit refused at its last value leaves every value as it was.
    void anEditRefusedHalfWayLeavesTheAlarmAsItWas() {
        QCOMPARE(AppendAlarm(1, {.Days = 31, .AllowanceTime = 45, .CustomMessage = "Tea"}), 1);
        {
            // The store refuses writes to AlarmWaveFile while this guard lives, which makes the
            // last write of the edit fail.
            RefusedWrites refused(db->store(), "AlarmWaveFile");
            QVERIFY_THROWS_EXCEPTION(
                RegistryError,
                WriteAlarm(1, 1, {.Days = 3, .AllowanceTime = 10, .CustomMessage = "Coffee"}));
        }
        // The earlier values of the failed edit must not have replaced the stored ones.
        const AlarmValues read = ReadAlarm(1, 1);
        QCOMPARE(read.Days, 31);
        QCOMPARE(read.AllowanceTime, 45);
        QCOMPARE(read.CustomMessage, QString("Tea"));
    }

    void eachTypeFiresOnItsFigure_data() {
        // Types as the row names show them: 0 session time, 1 session cost, 2 account cost, 3
        // custom message, 4 daily time, 5 daily cost.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("allowance");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("sessionCost");
        QTest::addColumn<double>("accountCost");
        QTest::addColumn<int>("dailySeconds");
        QTest::addColumn<double>("dailyCost");
        QTest::addColumn<QString>("message"); // empty: does not fire
        // 1799 s is one second short of the 30-minute allowance.
        QTest::newRow("session time, a second short")
            << 0 << 30 << "0" << 30 * 60 - 1 << 0.0 << 0.0 << 0 << 0.0 << "";
        QTest::newRow("session time") << 0 << 30 << "0" << 30 * 60 << 0.0 << 0.0 << 0 << 0.0
                                      << "You have been online for 00:30. Limit exceeded!";
        // An allowance of 0 or below never fires, even after 600 s.
        QTest::newRow("session time, allowance 0")
            << 0 << 0 << "0" << 600 << 0.0 << 0.0 << 0 << 0.0 << "";
        QTest::newRow("session time, allowance below 0")
            << 0 << -5 << "0" << 600 << 0.0 << 0.0 << 0 << 0.0 << "";
        // Only the session cost counts for type 1: 1.49 stays under 1.5 even with the account and
        // daily costs at 9.
        QTest::newRow("session cost short")
            << 1 << 0 << "1.5" << 0 << 1.49 << 9.0 << 0 << 9.0 << "";
        // Reaching the limit exactly fires. The cost is padded to six characters, so 1.50 gets two
        // leading spaces and 12.50 gets one.
        QTest::newRow("session cost") << 1 << 0 << "1.5" << 0 << 1.5 << 0.0 << 0 << 0.0
                                      << "You have spent   1.50. Limit exceeded!";
        QTest::newRow("account cost") << 2 << 0 << "10" << 0 << 0.0 << 12.5 << 0 << 0.0
                                      << "You have spent  12.50. Limit exceeded!";
        // Fires at 600 s, which is the 10-minute allowance, and shows the alarm's own message
        // instead of a figure.
        QTest::newRow("custom message")
            << 3 << 10 << "0" << 600 << 0.0 << 0.0 << 0 << 0.0 << "Time for tea";
        // A large daily time does not help, because the custom message counts session seconds and
        // 599 s is short of 600.
        QTest::newRow("custom message early")
            << 3 << 10 << "0" << 599 << 0.0 << 0.0 << 99999 << 0.0 << "";
        // 5400 daily seconds are the 90-minute allowance, shown as 01:30.
        QTest::newRow("daily time") << 4 << 90 << "0" << 0 << 0.0 << 0.0 << 5400 << 0.0
                                    << "You have been online for 01:30. Daily limit exceeded!";
        // A long session does not count toward this type; only the daily seconds do, and 5399 is
        // one second short.
        QTest::newRow("daily time short")
            << 4 << 90 << "0" << 9999 << 0.0 << 0.0 << 5399 << 0.0 << "";
        QTest::newRow("daily cost") << 5 << 0 << "3" << 0 << 0.0 << 0.0 << 0 << 3.2
                                    << "You have spent   3.20. Daily limit exceeded!";
    }
    void eachTypeFiresOnItsFigure() {
        QFETCH(int, type);
        QFETCH(int, allowance);
        QFETCH(QString, limit);
        QFETCH(int, seconds);
        QFETCH(double, sessionCost);
        QFETCH(double, accountCost);
        QFETCH(int, dailySeconds);
        QFETCH(double, dailyCost);
        QFETCH(QString, message);
        addAlarm({.AlarmType = type,
                  .AllowanceTime = allowance,
                  .TotalCost = limit,
                  .CustomMessage = "Time for tea"});
        setFigures(seconds, sessionCost, accountCost, dailySeconds, dailyCost);
        CheckAlarms();
        // The second call with unchanged figures must not open a second box.
        CheckAlarms(); // the same figures never fire twice
        QCOMPARE(messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(messages->boxes.first().type, MsgDlgType::Information);
    }

    // The seconds run from 30 to 6030, which is 100.5 minutes. A 30-minute allowance therefore
    // fires at 30, 60 and 90 minutes, and the text shows that multiple of the allowance, not the
    // seconds passed.
    void theSessionTimeRepeatsEachAllowance() {
        addAlarm({.AlarmType = 0, .AllowanceTime = 30});
        for (int minute = 0; minute <= 100; ++minute) {
            SessionSeconds = minute * 60 + 30;
            CheckAlarms();
        }
        QCOMPARE(messages->texts(),
                 (QStringList{"You have been online for 00:30. Limit exceeded!",
                              "You have been online for 01:00. Limit exceeded!",
                              "You have been online for 01:30. Limit exceeded!"}));
    }

    void aCostAlarmFiresOncePerSession() {
        addAlarm({.AlarmType = 5, .TotalCost = "2"});
        setFigures(0, 0, 0, 0, 2.5);
        CheckAlarms();
        // Raising the daily cost from 2.5 to 3 is still only one crossing of the limit.
        DailyCost = 3;
        CheckAlarms();
        QCOMPARE(messages->boxes.size(), 1);
        // Only a reset of the fire counts lets the same figures fire again.
        ResetAlarmFireCounts(); // a new session of the same day
        CheckAlarms();
        QCOMPARE(messages->boxes.size(), 2);
    }

    // Monday to Friday, 09:00 to 17:00 inclusive.
    void theWindowAndTheWeekdays_data() {
        QTest::addColumn<int>("useTimeZone");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<bool>("fires");
        const QDate friday(2026, 3, 20), saturday(2026, 3, 21), monday(2026, 3, 16);
        // In these rows Days 31 covers Monday to Friday, and 255 also covers Saturday.
        QTest::newRow("Friday noon") << 1 << 31 << QDateTime(friday, QTime(12, 0)) << true;
        QTest::newRow("Monday 09:00") << 1 << 31 << QDateTime(monday, QTime(9, 0)) << true;
        // The end time is in whole minutes, so 17:00:59 is still inside the window and 17:01 is
        // not.
        QTest::newRow("Friday 17:00") << 1 << 31 << QDateTime(friday, QTime(17, 0, 59)) << true;
        QTest::newRow("Friday 17:01") << 1 << 31 << QDateTime(friday, QTime(17, 1)) << false;
        QTest::newRow("Monday 08:59") << 1 << 31 << QDateTime(monday, QTime(8, 59)) << false;
        QTest::newRow("Saturday noon") << 1 << 31 << QDateTime(saturday, QTime(12, 0)) << false;
        QTest::newRow("Saturday, every day")
            << 1 << 255 << QDateTime(saturday, QTime(12, 0)) << true;
        // With UseTimeZone 0 the window and the days are ignored.
        QTest::newRow("no window") << 0 << 31 << QDateTime(saturday, QTime(20, 0)) << true;
    }
    void theWindowAndTheWeekdays() {
        QFETCH(int, useTimeZone);
        QFETCH(int, days);
        QFETCH(QDateTime, when);
        QFETCH(bool, fires);
        clock->setLocal(when.date(), when.time());
        addAlarm({.UseTimeZone = useTimeZone,
                  .StartTime = 9 * 60,
                  .EndTime = 17 * 60,
                  .Days = days,
                  .AlarmType = 1,
                  .TotalCost = "1"});
        // A session cost of 1 reaches the limit of "1".
        SessionCost = 1;
        CheckAlarms();
        QCOMPARE(messages->boxes.size(), fires ? 1 : 0);
    }

    void alarmsPastTheTwoHundredAndFiftyFifthCount() {
        {
            // The transaction holds all 300 appends until commit.
            RegistryStore::Transaction transaction(db->store());
            for (int i = 1; i < 300; ++i)
                addAlarm({.AlarmType = 1, .TotalCost = "100"});
            addAlarm({.AlarmType = 0, .AllowanceTime = 1});
            transaction.commit();
        }
        SessionSeconds = 60;
        CheckAlarms();
        // 60 s and then 120 s each fire the one-minute alarm; the third call with unchanged
        // figures does not.
        SessionSeconds = 120;
        CheckAlarms();
        CheckAlarms();
        QCOMPARE(messages->boxes.size(), 2);
        // The fire count is kept for index 300, so alarms past 255 keep their own counts.
        QCOMPARE(AlarmFireCount.value(300), 3);
    }

    void firingPlaysRaisesAndRunsTheTickDuringTheBox() {
        // The sound "None" plays nothing, so only the second alarm's file reaches the sound
        // recorder.
        addAlarm({.AlarmType = 1, .TotalCost = "1", .AlarmWaveFile = "None"});
        addAlarm({.AlarmType = 5, .TotalCost = "1", .AlarmWaveFile = "/sounds/Uh oh.wav"});
        setFigures(0, 1, 1, 0, 1);
        CheckAlarms();
        QCOMPARE(sound->played, QStringList{"/sounds/Uh oh.wav"});
        const QString first = "You have spent   1.00. Limit exceeded!";
        const QString second = "You have spent   1.00. Daily limit exceeded!";
        // Each box goes topmost, timer on, text, timer off, top, and the two boxes follow each
        // other in the order of the alarms.
        QCOMPARE(log, (QStringList{"topmost", "timer on", first, "timer off", "top", "topmost",
                                   "timer on", second, "timer off", "top"}));
        // Without the main window the box is still shown.
        mainWindow.reset();
        ResetAlarmFireCounts();
        CheckAlarms();
        QCOMPARE(messages->boxes.size(), 4);
    }

    // The database as an alarm's sound (an older setting, or an imported
    // one) is never opened: the alarm still shows its box, silently.
    void theDatabaseIsNeverPlayed() {
        const QString file = db->home().file("wendrel.db");
        addAlarm({.AlarmType = 5, .TotalCost = "1", .AlarmWaveFile = file});
        setFigures(0, 1, 1, 0, 1);
        // The expected warning is set up before CheckAlarms, which has to log exactly this line.
        const ExpectedWarning refused(
            "wendrel.windows",
            QRegularExpression("^" +
                               QRegularExpression::escape(
                                   "The sound is not played: " + file +
                                   " is one of Wendrel's own database files and cannot be used.") +
                               "$"));
        CheckAlarms();
        QCOMPARE(sound->played, QStringList());
        QCOMPARE(messages->texts(), QStringList{"You have spent   1.00. Daily limit exceeded!"});
    }

    void aHangUpClosesTheSessionBeforeTheBox() {
        openSession();
        addAlarm({.AlarmType = 0, .HangUpPhone = 1, .AllowanceTime = 1});
        bool openDuringBox = true;
        // Notes whether the session was still open while the box was showing.
        messages->whileOpen = [&](const RecordingMessages::Box&) { openDuringBox = SessionOpen; };
        // Sixty seconds meet the one-minute allowance on this tick.
        clock->advanceSecs(60);
        tick();
        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY(!openDuringBox);
        QVERIFY(!SessionOpen);
        // Only the connected line is hung up, and only once.
        QCOMPARE(line->hungUp, QStringList{"ppp0"});
    }

    // The ticks that run inside an alarm's box check the alarms again: the
    // alarm that is showing does not fire again for the same condition, but
    // the next allowance opens a box of its own.
    void ticksInsideTheBoxDoNotRepeatTheAlarm() {
        openSession();
        addAlarm({.AlarmType = 0, .AllowanceTime = 30});
        // This cost alarm has no limit of its own set in the figures: its limit is met by what the
        // open session costs at a cent a second, which the nested ticks reach.
        addAlarm({.AlarmType = 1, .TotalCost = "5"});
        int depth = 0;
        // The depth counter makes only the first box run the nested ticks; boxes opened inside it
        // just count down and return.
        messages->whileOpen = [&](const RecordingMessages::Box&) {
            if (++depth == 1) {
                // Four half-second ticks keep the first alarm's condition the same, and then a
                // jump of 30 minutes brings the next allowance, 01:00.
                for (int i = 0; i < 4; ++i) {
                    clock->advanceMs(500);
                    tick();
                }
                clock->advanceSecs(30 * 60);
                tick();
            }
            --depth;
        };
        clock->advanceSecs(30 * 60);
        tick();
        QCOMPARE(messages->texts(),
                 (QStringList{"You have been online for 00:30. Limit exceeded!",
                              "You have spent  18.01. Limit exceeded!",
                              "You have been online for 01:00. Limit exceeded!"}));
        // No alarm asks for a hang-up, so the session stays open.
        QVERIFY(SessionOpen);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestAlarms)
#include "tst_alarms.moc"
