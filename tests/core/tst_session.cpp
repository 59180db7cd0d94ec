#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "core/Monitor.h"
#include "core/Periods.h"
#include "core/Programs.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "core/Totals.h"
#include "platform/Locale.h"
#include "platform/Sound.h"

#include <QProcess>
#include <QtTest>

#include <limits>
#include <optional>
#include <signal.h>
#include <sqlite3.h>

namespace {

// A zone of every day type; minutes as the tariff stores them.
void writeZone(int zone, int start, int end, int feeType, const QString& fee, const QString& cost) {
    for (int day = 1; day <= 8; ++day) {
        WriteTimeZoneCount(1, day, zone);
        WriteTimeZone(1, day, zone, {start, end, cost, fee, feeType});
    }
}

void logInUserOne() {
    WriteRegInteger("NumberOfUsers", "", 1);
    WriteRegString("Login Name", "User1", "ann");
    CurrentUser = 1;
    LoggedIn = true;
    AccountStartDate = DateToStr(QDate(2020, 1, 1));
    AccountEndDate = DateToStr(QDate(2099, 1, 1));
}

QString field(const QDate& date, int field, int session = 1) {
    QString value;
    GetFromDataFile(1, DateToStr(date), session, value, field);
    return value;
}

int sessionsOn(const QDate& date) {
    int count = 0;
    ReadRegInteger("NumberOfSessions", "User1\\Session Info\\" + DateToStr(date), count);
    return count;
}

// The session tick's part: the zone in force, then the update.
void tick() {
    CurrentTimeZone = DetermineCurrentTimeZone();
    UpdateSessionInformation();
}

// A started program that records being asked to quit.
class QuitRecorder final : public LaunchedProcess {
public:
    explicit QuitRecorder(int* quits) : m_quits(quits) {}
    qint64 processId() const override { return 4242; }
    bool isRunning() override { return true; }
    bool requestQuit() override {
        ++*m_quits;
        return true;
    }

private:
    int* m_quits;
};

const char* ChildVariable = "WENDREL_SESSION_CHILD";

// The crashing program: a session on the database at `path`, priced and
// recorded as fast as it goes, each tick reported on stdout, until killed.
int runSessionChild(const QString& path) {
    auto store = RegistryStore::open(path).store;
    RegistryObject = store.get();
    ModemCorrectionFactor = 0;
    PlaySoundOnConnect = PlaySoundOnDisconnect = false;
    FakeClock clock(QDateTime(QDate(2026, 3, 16), QTime(9, 0), QTimeZone::utc()));
    logInUserOne();
    writeZone(1, 0, 0, 1, "0", "0.6"); // a cent a second
    OpenSession();
    for (int n = 1;; ++n) {
        clock.advanceSecs(1);
        tick();
        printf("tick %d\n", n);
        fflush(stdout);
    }
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sound;

    void startClock(const QDate& date, const QTime& time,
                    const QTimeZone& zone = QTimeZone::utc()) {
        clock.reset(); // the old clock uninstalls itself as it goes
        clock = std::make_unique<FakeClock>(QDateTime(date, time, zone), zone);
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        ModemCorrectionFactor = 0;
        messages = std::make_unique<RecordingMessages>();
        sound = std::make_unique<RecordingSound>();
        startClock(QDate(2026, 3, 16), QTime(12, 0));
        logInUserOne();
    }
    void cleanup() {
        sound.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // Updates run after opening at the given steps (seconds); the modem
    // correction is 0, so the first update counts 1 second.
    void pricing_data() {
        QTest::addColumn<int>("feeType");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("perMinute");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("cost");
        QTest::newRow("minimum charge holds to 300 s")
            << 0 << "0.1"
            << "0.02" << QList<int>{1, 298} << 300 << 0.10;
        QTest::newRow("minimum charge then per second")
            << 0 << "0.1"
            << "0.02" << QList<int>{299, 1, 119} << 420 << 0.14;
        // The fee paid for the first 300 seconds also when the tick that
        // passes it comes late.
        QTest::newRow("minimum charge passed in one late tick")
            << 0 << "0.1"
            << "0.02" << QList<int>{1, 3598} << 3600 << 1.20;
        QTest::newRow("base charge from the first second")
            << 1 << "0.1"
            << "0.02" << QList<int>{} << 1 << 0.10 + 0.02 / 60;
        QTest::newRow("base charge grows per second") << 1 << "0.1"
                                                      << "0.02" << QList<int>{59} << 60 << 0.12;
        QTest::newRow("no price") << 0 << ""
                                  << "" << QList<int>{100} << 101 << 0.0;
    }
    void pricing() {
        QFETCH(int, feeType);
        QFETCH(QString, fee);
        QFETCH(QString, perMinute);
        QFETCH(QList<int>, steps);
        QFETCH(int, seconds);
        QFETCH(double, cost);
        writeZone(1, 0, 0, feeType, fee, perMinute);
        OpenSession();
        QVERIFY(SessionOpen);
        for (int step : steps) {
            clock->advanceSecs(step);
            tick();
        }
        QCOMPARE(SessionSeconds, seconds);
        QCOMPARE(SessionCost + 1, cost + 1);
        QCOMPARE(field(QDate(2026, 3, 16), sfTimeOnline), QString::number(seconds));
        QCOMPARE(SafeStrToFloat(field(QDate(2026, 3, 16), sfCost)) + 1, cost + 1);
    }

    // The status bar's session cost carries one decimal more than the
    // currency's, so it moves from second to second; none stays none.
    void theStatusBarShowsTheSessionCostOneDecimalLonger_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("account");
        QTest::newRow("two decimals") << 2 << "£0.062"
                                      << "£0.06";
        QTest::newRow("three decimals") << 3 << "£0.0617"
                                        << "£0.062";
        QTest::newRow("no decimals") << 0 << "£0"
                                     << "£0";
    }
    void theStatusBarShowsTheSessionCostOneDecimalLonger() {
        QFETCH(int, decimals);
        QFETCH(QString, session);
        QFETCH(QString, account);
        FormatSettings format = Fmt();
        const auto restore = qScopeGuard([format, saved = SavedCurrencyDecimals] {
            setFmt(format);
            SavedCurrencyDecimals = saved;
        });
        FormatSettings pinned = format;
        pinned.CurrencyString = "£";
        pinned.CurrencyFormat = 0;
        pinned.DecimalSeparator = '.';
        pinned.CurrencyDecimals = decimals;
        setFmt(pinned);
        SavedCurrencyDecimals = decimals;
        writeZone(1, 0, 0, 1, "0", "0.74");
        RecordingAccountWindow window;
        OpenSession();
        clock->advanceSecs(4);
        tick(); // 5 seconds at 0.74 a minute: 0.061667
        QCOMPARE(window.panels.value(1), QString("Time online : 00:00:05"));
        QCOMPARE(window.panels.value(2), "Session Cost : " + session);
        QCOMPARE(window.panels.value(3), "Account Cost : " + account);
        QCOMPARE(Fmt().CurrencyDecimals, decimals); // put back after the longer one
    }

    void theFirstRecordCountsTheModemCorrection() {
        writeZone(1, 0, 0, 0, "0", "1");
        writeEarlierSessions(1, QDate(2026, 3, 16), 2);
        ModemCorrectionFactor = 10;
        PlaySoundOnConnect = true;
        OpenSession();
        const QDate day(2026, 3, 16);
        QCOMPARE(sessionsOn(day), 3);
        QCOMPARE(field(day, sfStartTime, 3), "11:59:50");
        QCOMPARE(field(day, sfEndTime, 3), "12:00:00");
        QCOMPARE(field(day, sfEndDate, 3), "16/03/2026");
        QCOMPARE(field(day, sfTimeOnline, 3), "11");
        QCOMPARE(sound->played, QStringList{ConnectionSound});
    }

    void aSessionPastMidnightAndPastADayStaysUnderItsDate() {
        startClock(QDate(2026, 3, 16), QTime(23, 59));
        writeZone(1, 0, 0, 0, "0", "0.6");
        OpenSession();
        const QDate start(2026, 3, 16), next(2026, 3, 17);
        clock->advanceSecs(120);
        tick();
        QCOMPARE(field(start, sfEndTime), "00:01:00");
        QCOMPARE(field(start, sfEndDate), "17/03/2026");
        QCOMPARE(field(start, sfTimeOnline), "121");
        clock->advanceSecs(30 * 3600);
        tick();
        QCOMPARE(SessionSeconds, 30 * 3600 + 121);
        QCOMPARE(field(start, sfTimeOnline), QString::number(30 * 3600 + 121));
        QCOMPARE(field(start, sfEndDate), "18/03/2026");
        QCOMPARE(sessionsOn(start), 1);
        QCOMPARE(sessionsOn(next), 0);
    }

    // London's clocks go forward at 01:00 UTC on 29 March 2026 and back at
    // 01:00 UTC on 25 October; a session opened at 00:30 UTC lasts an hour
    // either way, and the tamper guard sees no step.
    void daylightSavingNeitherAddsNorRemovesAnHour_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("endTime");
        QTest::newRow("spring") << QDate(2026, 3, 29) << "00:30:00"
                                << "02:30:00";
        QTest::newRow("autumn") << QDate(2026, 10, 25) << "01:30:00"
                                << "01:30:00";
    }
    void daylightSavingNeitherAddsNorRemovesAnHour() {
        QFETCH(QDate, date);
        QFETCH(QString, startTime);
        QFETCH(QString, endTime);
        startClock(date, QTime(0, 30), QTimeZone("Europe/London"));
        clock->set(QDateTime(date, QTime(0, 30), QTimeZone::utc()));
        writeZone(1, 0, 0, 1, "0", "0.6");
        CheckClockTamper = true;
        OpenSession();
        for (int i = 0; i < 120; ++i) {
            clock->advanceSecs(30);
            tick();
        }
        QCOMPARE(SessionSeconds, 3601);
        QCOMPARE(SessionCost, 36.01);
        QCOMPARE(field(date, sfStartTime), startTime);
        QCOMPARE(field(date, sfEndTime), endTime);
        QVERIFY(clock->setCalls.isEmpty());
        QCOMPARE(messages->beeps, 0);
    }

    // A desktop user may not set the clock: then the step is kept out of the
    // session's time all the same, and the record's start stays.
    void theClockTamperGuard_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<bool>("settable");
        QTest::newRow("two minutes forward") << 120 << true << true;
        QTest::newRow("one minute forward") << 60 << true << true;
        QTest::newRow("30 seconds forward") << 30 << false << true;
        QTest::newRow("59 seconds forward") << 59 << false << true;
        QTest::newRow("a second back") << -1 << true << true;
        QTest::newRow("an hour forward, clock not settable") << 3600 << true << false;
        QTest::newRow("ten minutes back, clock not settable") << -600 << true << false;
    }
    void theClockTamperGuard() {
        QFETCH(int, step);
        QFETCH(bool, tampered);
        QFETCH(bool, settable);
        clock->allowSet = settable;
        writeZone(1, 0, 0, 1, "0", "0.6");
        CheckClockTamper = true;
        OpenSession();
        clock->advanceSecs(10);
        tick();
        const qint64 previous = clock->nowUtcMs();
        clock->advanceSecs(step);
        tick();
        if (tampered) {
            QCOMPARE(clock->setCalls, QList<qint64>{previous});
            QCOMPARE(clock->nowUtcMs(), settable ? previous : previous + step * 1000);
            QCOMPARE(messages->beeps, 1);
            // The step is neither charged nor taken off.
            QCOMPARE(SessionSeconds, 11);
            QCOMPARE(SessionCost, 0.11);
        } else {
            QVERIFY(clock->setCalls.isEmpty());
            QCOMPARE(messages->beeps, 0);
            QCOMPARE(SessionSeconds, 11 + step);
        }
        // Time goes on from there, on the clock as it now stands.
        clock->advanceSecs(1);
        tick();
        const int seconds = tampered ? 12 : 12 + step;
        QCOMPARE(SessionSeconds, seconds);
        QCOMPARE(messages->beeps, tampered ? 1 : 0);
        const QDate day(2026, 3, 16);
        QCOMPARE(field(day, sfStartTime), "12:00:00");
        QCOMPARE(field(day, sfTimeOnline), QString::number(seconds));
        // Off, the guard lets any step pass.
        CheckClockTamper = false;
        clock->advanceSecs(600);
        tick();
        QCOMPARE(SessionSeconds, seconds + 600);
        QCOMPARE(messages->beeps, tampered ? 1 : 0);
        clock->advanceSecs(1);
        CloseSession();
        QCOMPARE(field(day, sfTimeOnline), QString::number(seconds + 600));
        QCOMPARE(field(day, sfEndTime), QTime(12, 0).addSecs(seconds + 600).toString("hh:mm:ss"));
    }

    // Zone 1 to 12:59 is a minimum charge, zone 2 from 13:00 a base charge
    // of 0.50 and a cent a second. Opened at 12:55.
    void theZoneThatPricesTheSession_data() {
        QTest::addColumn<bool>("startZoneCharges");
        QTest::addColumn<double>("at1300");
        QTest::addColumn<double>("at1301");
        QTest::newRow("the start zone's tariff") << true << 0.10 + 0.02 / 60 << 0.12;
        // The base charge adds its fee to what was charged so far.
        QTest::newRow("each zone's tariff") << false << 0.61 << 1.20;
    }
    void theZoneThatPricesTheSession() {
        QFETCH(bool, startZoneCharges);
        QFETCH(double, at1300);
        QFETCH(double, at1301);
        startClock(QDate(2026, 3, 16), QTime(12, 55));
        writeZone(1, 0, 12 * 60 + 59, 0, "0.1", "0.02");
        writeZone(2, 13 * 60, 23 * 60 + 59, 1, "0.5", "0.6");
        SessionChargesStartTimeZone = startZoneCharges;
        OpenSession();
        clock->advanceSecs(299);
        tick();
        QCOMPARE(SessionCost, 0.10); // 300 seconds at the minimum charge
        clock->advanceSecs(1);
        tick();
        QCOMPARE(CurrentTimeZone, 2);
        QCOMPARE(SessionCost + 1, at1300 + 1);
        clock->advanceSecs(59);
        tick();
        QCOMPARE(SessionCost + 1, at1301 + 1);
    }

    // The start zone's tariff is taken at the opening: what happens to the
    // zones during the session does not reprice it. Zone 1 is a cent a
    // second; zone 2 ten cents.
    void theStartTariffOutlivesChangesToTheZones_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("zone 1 removed, zone 2 moved down") << "remove";
        QTest::newRow("every zone removed") << "clear";
        QTest::newRow("zone 1 repriced") << "edit";
    }
    void theStartTariffOutlivesChangesToTheZones() {
        QFETCH(QString, change);
        writeZone(1, 0, 0, 1, "0", "0.6");
        writeZone(2, 0, 0, 1, "0", "6");
        SessionChargesStartTimeZone = true;
        OpenSession();
        clock->advanceSecs(9);
        tick();
        QCOMPARE(SessionCost + 1, 0.10 + 1);
        for (int day = 1; day <= 8; ++day) {
            const QString dayKey = "User1\\" + DayTypeNames[day];
            if (change == "remove") {
                DeleteRegKey(dayKey + "\\TimeZone1");
                MoveRegKey(dayKey + "\\TimeZone2", dayKey + "\\TimeZone1");
                WriteRegInteger("NumberOfTimeZones", dayKey, 1);
            } else if (change == "clear") {
                DeleteRegKey(dayKey + "\\TimeZone1");
                DeleteRegKey(dayKey + "\\TimeZone2");
                WriteRegInteger("NumberOfTimeZones", dayKey, 0);
            } else {
                WriteRegString("Cost", dayKey + "\\TimeZone1", "60");
            }
        }
        clock->advanceSecs(10);
        UpdateSessionInformation();
        QCOMPARE(SessionCost + 1, 0.20 + 1);
        QCOMPARE(SafeStrToFloat(field(QDate(2026, 3, 16), sfCost)) + 1, 0.20 + 1);
    }

    void noZoneIsToldOnceAndOpensNothing() {
        writeZone(1, 0, 60, 0, "0", "1"); // 00:00 to 01:00 only
        OpenSession();
        OpenSession();
        QCOMPARE(messages->texts(),
                 QStringList{"There is no timezone defined for the current time. Session cannot "
                             "be opened."});
        QVERIFY(!SessionOpen);
        QCOMPARE(sessionsOn(QDate(2026, 3, 16)), 0);
        LoggedIn = false;
        OpenSession();
        QCOMPARE(messages->boxes.size(), 1);
    }

    // A damaged count of the day's sessions neither overflows into a
    // negative session number nor skips ahead of the records that exist.
    void aDamagedSessionCountIsBoundedByTheRecords() {
        writeZone(1, 0, 0, 1, "0", "0.6");
        const QDate day(2026, 3, 16);
        for (int f = sfStartTime; f <= sfCost; ++f)
            WriteToDataFile(1, DateToStr(day), 1, "1", f);
        WriteRegInteger("NumberOfSessions", "User1\\Session Info\\" + DateToStr(day), 0x7fffffff);
        OpenSession();
        QVERIFY(SessionOpen);
        QCOMPARE(sessionsOn(day), 2);
        QCOMPARE(field(day, sfStartTime, 2), "12:00:00");
        QCOMPARE(field(day, sfStartTime, 1), "1");
    }

    // The next session of a day takes the number after the sessions it
    // holds, whichever way the count is damaged, and never writes over one
    // of them; the day's totals at opening count them all. A count of 0
    // stands: what lies beyond it was removed, and is written over.
    void theNextSessionWritesOverNone_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("number");
        QTest::newRow("-1 holding 1") << -1 << 1 << 2;
        QTest::newRow("smallest holding 2") << std::numeric_limits<int>::min() << 2 << 3;
        QTest::newRow("5000 holding 3") << 5000 << 3 << 4;
        QTest::newRow("0 holding 1, removed") << 0 << 1 << 1;
        QTest::newRow("1 holding 1") << 1 << 1 << 2;
    }
    void theNextSessionWritesOverNone() {
        QFETCH(int, count);
        QFETCH(int, held);
        QFETCH(int, number);
        writeZone(1, 0, 0, 1, "0", "0.6");
        const QDate day(2026, 3, 16);
        for (int k = 1; k <= held; ++k) {
            for (int f = sfStartTime; f <= sfCost; ++f)
                WriteToDataFile(1, DateToStr(day), k, f == sfCost ? "6" : "1", f);
        }
        WriteRegInteger("NumberOfSessions", "User1\\Session Info\\" + DateToStr(day), count);
        OpenSession();
        QVERIFY(SessionOpen);
        QCOMPARE(SessionCount, number);
        QCOMPARE(sessionsOn(day), number);
        QCOMPARE(field(day, sfStartTime, number), "12:00:00");
        for (int k = 1; k < number; ++k)
            QCOMPARE(field(day, sfCost, k), "6");
        QCOMPARE(DailyCostAtSessionStart, 6.0 * (number - 1));
    }

    void closingTwiceClosesOnce() {
        writeZone(1, 0, 0, 1, "0", "0.6");
        OpenSession();
        clock->advanceSecs(5);
        tick();
        clock->advanceSecs(5);
        CloseSession();
        QVERIFY(!SessionOpen);
        const QDate day(2026, 3, 16);
        QCOMPARE(field(day, sfEndTime), "12:00:10");
        QCOMPARE(field(day, sfTimeOnline), "6"); // the figures of the last update
        QCOMPARE(sound->played, (QStringList{ConnectionSound, DisconnectionSound}));
        clock->advanceSecs(60);
        CloseSession();
        QCOMPARE(field(day, sfEndTime), "12:00:10");
        QCOMPARE(sound->played.size(), 2);
        QCOMPARE(sessionsOn(day), 1);
    }

    // A database that refuses writes (a full disk) stops neither the ticks
    // nor the closing half-way: the user is told once in plain words, the
    // record keeps its last written tick, and the closing's other steps run.
    void aRefusedRecordIsToldOnceAndTheClosingFinishes() {
        writeZone(1, 0, 0, 1, "0", "0.6");
        WriteRegInteger("NumberOfPrograms", "User1", 1);
        WriteRegBool("AutoProgramClose", "User1\\Programs1", true);
        ShowFloatingWindow = true;
        RecordingFloating floating;
        OpenSession();
        QVERIFY(floating.shown);
        clock->advanceSecs(5);
        tick();
        int quits = 0;
        ProgramsRunning = true;
        ProgramProcesses.resize(1);
        ProgramProcesses[0].Process = std::make_unique<QuitRecorder>(&quits);
        {
            RefusedWrites refused(db->store());
            for (int n = 0; n < 3; ++n) {
                clock->advanceSecs(1);
                tick();
            }
            QCOMPARE(SessionSeconds, 9); // priced on in memory
            clock->advanceSecs(1);
            CloseSession();
        }
        const QString told = "Wendrel can't write to its database, " + db->store().filePath() +
                             ": the file can't be written.\r\rSessions are not recorded until "
                             "it can.";
        QCOMPARE(messages->texts(), QStringList{told});
        QVERIFY(!SessionOpen);
        QVERIFY(!floating.shown);
        QCOMPARE(quits, 1);
        QVERIFY(!ProgramsRunning);
        QCOMPARE(sound->played, (QStringList{ConnectionSound, DisconnectionSound}));
        const QDate day(2026, 3, 16);
        QCOMPARE(field(day, sfTimeOnline), "6");
        QCOMPARE(field(day, sfEndTime), "12:00:05");

        // A refused opening opens the session all the same, with its
        // window, and tells nothing more: nothing was written since.
        {
            RefusedWrites refused(db->store());
            OpenSession();
            QVERIFY(SessionOpen);
            QVERIFY(floating.shown);
            QCOMPARE(floating.showings, 2);
            QCOMPARE(messages->texts(), QStringList{told});
        }
        QCOMPARE(sessionsOn(day), 1);
        // Written again: the next update writes the kept closing, then
        // counts and records the open session.
        clock->advanceSecs(1);
        tick();
        QCOMPARE(field(day, sfTimeOnline), "9");
        QCOMPARE(field(day, sfEndTime), "12:00:09");
        QCOMPARE(sessionsOn(day), 2);
        QCOMPARE(field(day, sfStartTime, 2), "12:00:09");
        QCOMPARE(field(day, sfTimeOnline, 2), "2");
    }

    // The closing's record that the store refused (a full disk) is kept and
    // written whole by the first tick after the store accepts writes again:
    // once, counted once, the user told once; then, with nothing left, the
    // ticks write nothing and the monitor may rest.
    void aRefusedClosingIsWrittenWhenWritesResume() {
        writeZone(1, 0, 0, 1, "0", "0.6"); // a cent a second
        const QDate day(2026, 3, 16);
        std::optional<RefusedWrites> refused;
        OpenSession();
        for (int second = 1; second < 30; ++second) {
            if (second == 20)
                refused.emplace(db->store());
            clock->advanceSecs(1);
            tick();
        }
        clock->advanceSecs(1);
        CloseSession();
        QCOMPARE(SessionSeconds, 30);
        const double cost = SessionCost;
        QCOMPARE(field(day, sfTimeOnline), "20");
        for (int n = 0; n < 3; ++n)
            SessionTick();
        QVERIFY(!MonitorIdle());
        QCOMPARE(messages->boxes.size(), 1);

        refused.reset();
        SessionTick();
        QCOMPARE(field(day, sfTimeOnline), "30");
        QCOMPARE(field(day, sfCost), FloatToStr(cost));
        QCOMPARE(field(day, sfEndTime), "12:00:30");
        QCOMPARE(sessionsOn(day), 1);
        CalculateDailyTotals();
        QCOMPARE(DailyTimeOnline, 30);
        QCOMPARE(DailyCost, cost);
        QVERIFY(MonitorIdle());

        int commits = 0;
        sqlite3_commit_hook(
            db->store().handle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &commits);
        for (int n = 0; n < 3; ++n)
            SessionTick();
        sqlite3_commit_hook(db->store().handle(), nullptr, nullptr);
        QCOMPARE(commits, 0);
        QCOMPARE(messages->boxes.size(), 1);
    }

    // A session that opens while the store refuses writes is open, shown and
    // timed from its real start; its first record that goes through counts
    // it after the day's sessions, whether the store takes writes again
    // while it runs or only after it closed.
    void aSessionOpenedOnAFullDiskCountsFromItsStart_data() {
        QTest::addColumn<int>("resumeAt"); // seconds after the opening
        QTest::newRow("while it runs") << 3;
        QTest::newRow("after it closed") << 16;
    }
    void aSessionOpenedOnAFullDiskCountsFromItsStart() {
        QFETCH(int, resumeAt);
        writeZone(1, 0, 0, 1, "0", "0.6");
        const QDate day(2026, 3, 16);
        writeEarlierSessions(1, day, 1);
        ShowFloatingWindow = true;
        ShowTaskBarWindow = true;
        RecordingFloating floating;
        LogInMonthlyUser();
        RecordingAccountWindow window;
        FillAccountComboBox();
        // The seconds of each session the account window lists.
        const auto listed = [&] {
            QList<int> seconds;
            for (const auto& row : std::as_const(window.sessionList.Rows)) {
                if (row.Session > 0)
                    seconds << row.Seconds;
            }
            return seconds;
        };
        std::optional<RefusedWrites> refused(std::in_place, db->store());
        OpenSession();
        QVERIFY(SessionOpen);
        QVERIFY(floating.shown);
        QCOMPARE(messages->boxes.size(), 1);
        clock->advanceSecs(1);
        tick();
        // The window shows the session as it goes on, written or not.
        QVERIFY2(floating.texts["TimerFloatingText"].startsWith("Time 00:00:02"),
                 qPrintable(floating.texts["TimerFloatingText"]));
        for (int second = 2; second <= 15; ++second) {
            if (second == resumeAt)
                refused.reset();
            clock->advanceSecs(1);
            if (second < 15)
                tick();
            else
                CloseSession();
            if (second == resumeAt)
                QCOMPARE(listed(), (QList<int>{1, second + 1}));
        }
        QCOMPARE(sessionsOn(day), resumeAt < 15 ? 2 : 1);
        refused.reset();
        SessionTick();

        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(sessionsOn(day), 2);
        QCOMPARE(field(day, sfStartTime, 2), "12:00:00");
        QCOMPARE(field(day, sfEndTime, 2), "12:00:15");
        QCOMPARE(field(day, sfTimeOnline, 2), "15");
        QCOMPARE(field(day, sfCost, 2), FloatToStr(SessionCost));
        QCOMPARE(field(day, sfTimeOnline, 1), "1"); // the earlier one untouched
        // The account window lists it as written.
        QCOMPARE(listed(), (QList<int>{1, 15}));
    }

    // Sessions the store refused are written in their order once it accepts
    // writes again, each counted once; a session opened meanwhile starts
    // from day and account totals that count the refused ones whole.
    void refusedSessionsAreWrittenInOrderAndCountedOnce_data() {
        QTest::addColumn<bool>("firstCounted");
        QTest::newRow("the first counted, its last ticks refused") << true;
        QTest::newRow("the first never counted") << false;
    }
    void refusedSessionsAreWrittenInOrderAndCountedOnce() {
        QFETCH(bool, firstCounted);
        writeZone(1, 0, 0, 1, "0", "0.6");
        const QDate day(2026, 3, 16);
        std::optional<RefusedWrites> refused;
        if (!firstCounted)
            refused.emplace(db->store());
        OpenSession();
        clock->advanceSecs(5);
        tick();
        if (!refused)
            refused.emplace(db->store());
        clock->advanceSecs(5);
        tick();
        clock->advanceSecs(1);
        CloseSession();
        const double firstCost = SessionCost;

        clock->advanceSecs(9);
        OpenSession();
        QVERIFY(SessionOpen);
        QCOMPARE(DailyTimeAtSessionStart, 11);
        QCOMPARE(DailyCostAtSessionStart, firstCost);
        QCOMPARE(AccountCostAtSessionStart, firstCost);
        clock->advanceSecs(4);
        tick();
        refused.reset();
        clock->advanceSecs(1);
        tick();
        QCOMPARE(sessionsOn(day), 2);
        QCOMPARE(field(day, sfStartTime, 1), "12:00:00");
        QCOMPARE(field(day, sfEndTime, 1), "12:00:11");
        QCOMPARE(field(day, sfTimeOnline, 1), "11");
        QCOMPARE(field(day, sfStartTime, 2), "12:00:20");
        QCOMPARE(field(day, sfTimeOnline, 2), "6");
        QCOMPARE(DailyTimeOnline, 17);

        clock->advanceSecs(1);
        CloseSession();
        const double secondCost = SessionCost;
        SessionTick();
        QCOMPARE(sessionsOn(day), 2);
        CalculateDailyTotals();
        QCOMPARE(DailyTimeOnline, 17);
        QCOMPARE(DailyCost, firstCost + secondCost);
        QCOMPARE(messages->boxes.size(), 1);
    }

    // The exit tries a kept record once more: written when the store takes
    // it; otherwise logged as lost, with no further box.
    void theExitTriesAKeptRecordOnceMore_data() {
        QTest::addColumn<bool>("resumed");
        QTest::newRow("writes resumed") << true;
        QTest::newRow("still refused") << false;
    }
    void theExitTriesAKeptRecordOnceMore() {
        QFETCH(bool, resumed);
        DontBackupDatabase = true;
        writeZone(1, 0, 0, 1, "0", "0.6");
        const QDate day(2026, 3, 16);
        OpenSession();
        clock->advanceSecs(5);
        tick();
        {
            std::optional<ExpectedWarning> lost;
            std::optional<RefusedWrites> refused(std::in_place, db->store());
            clock->advanceSecs(5);
            tick();
            clock->advanceSecs(1);
            CloseSession();
            if (resumed)
                refused.reset();
            else
                lost.emplace("wendrel.session",
                             QRegularExpression("session of user 1 on 16/03/2026 .*end "
                                                "16/03/2026 12:00:11, 11 seconds online, "
                                                "cost 0[.]11.* lost"));
            CloseAppAndTidy();
        }
        QCOMPARE(field(day, sfTimeOnline), resumed ? "11" : "6");
        QCOMPARE(sessionsOn(day), 1);
        QCOMPARE(messages->boxes.size(), 1);
    }

    // A process killed in the middle of a session leaves the record of its
    // last tick and a sound database.
    void aKilledSessionLeavesItsLastTick() {
        const QString path = db->home().file("crash.db");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildVariable, path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        int ticks = 0;
        QByteArray output;
        while (ticks < 30 && child.waitForReadyRead(10000)) {
            output += child.readAllStandardOutput();
            ticks = output.count('\n');
        }
        QVERIFY2(ticks >= 30, output.constData());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        auto opened = RegistryStore::open(path);
        QVERIFY(opened.setAsideName.isEmpty());
        QString check;
        char* error = nullptr;
        sqlite3_exec(
            opened.store->handle(), "PRAGMA integrity_check",
            [](void* into, int, char** values, char**) {
                *static_cast<QString*>(into) += QString::fromUtf8(values[0]);
                return 0;
            },
            &check, &error);
        sqlite3_free(error);
        QCOMPARE(check, "ok");

        RegistryObject = opened.store.get();
        const QDate day(2026, 3, 16);
        QCOMPARE(sessionsOn(day), 1);
        const int online = field(day, sfTimeOnline).toInt();
        // Every tick reported was committed: tick n counts n + 1 seconds.
        QVERIFY2(online >= ticks + 1, qPrintable(QString::number(online)));
        QCOMPARE(field(day, sfStartTime), "09:00:00");
        QCOMPARE(field(day, sfEndDate), "16/03/2026");
        const QTime end = QTime::fromString(field(day, sfEndTime), "HH:mm:ss");
        QCOMPARE(QTime(9, 0).secsTo(end) + 1, online);
        QCOMPARE(SafeStrToFloat(field(day, sfCost)), online * 0.01);
        RegistryObject = &db->store();
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runSessionChild(qEnvironmentVariable(ChildVariable));
    QCoreApplication app(argc, argv);
    TestSession test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_session.moc"
