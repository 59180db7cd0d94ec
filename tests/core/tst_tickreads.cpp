// The tick keeps the alarms and the tariff in memory: whatever another
// writer or the program itself changes must still count from the next tick,
// and a tick that would write what the record holds commits nothing.

#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Alarms.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/Locale.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

const QDate Day(2026, 3, 16); // a Monday

void writeZoneOfEveryDay(int zone, int start, int end, const QString& cost) {
    for (int day = 1; day <= 8; ++day) {
        WriteTimeZoneCount(1, day, zone);
        WriteTimeZone(1, day, zone, {start, end, cost, "0", 1});
    }
}

void tick() {
    CurrentTimeZone = DetermineCurrentTimeZone();
    UpdateSessionInformation();
    CheckAlarms();
}

// The file's own change counter: it moves with every commit of any
// connection.
unsigned fileVersion(sqlite3* db) {
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// Counts the commits of one connection while it lives: each is a sync.
class CommitCounter {
public:
    explicit CommitCounter(sqlite3* db) : m_db(db) {
        sqlite3_commit_hook(
            db,
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &commits);
    }
    ~CommitCounter() { sqlite3_commit_hook(m_db, nullptr, nullptr); }
    CommitCounter(const CommitCounter&) = delete;
    CommitCounter& operator=(const CommitCounter&) = delete;
    int commits = 0;

private:
    sqlite3* m_db;
};

// Where the timer's ticks land, in ms off the steps of 500 ms: its jitter.
using Jitter = std::function<int(int Tick)>;

} // namespace

class TestTickReads : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<RegistryStore> other; // a second writer on the same file
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sound;

    // The other writer's path of a subkey of the product key.
    static QString path(const QString& subKey) { return ProductPath(subKey); }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        other = RegistryStore::open(db->store().filePath()).store;
        ModemCorrectionFactor = 0;
        SessionChargesStartTimeZone = false;
        PlaySoundOnConnect = PlaySoundOnDisconnect = false;
        messages = std::make_unique<RecordingMessages>();
        sound = std::make_unique<RecordingSound>();
        clock = std::make_unique<FakeClock>(QDateTime(Day, QTime(12, 0), QTimeZone::utc()));
        WriteRegInteger("NumberOfUsers", "", 1);
        WriteRegString("Login Name", "User1", "ann");
        CurrentUser = 1;
        LoggedIn = true;
        AccountStartDate = DateToStr(QDate(2020, 1, 1));
        AccountEndDate = DateToStr(QDate(2099, 1, 1));
        writeZoneOfEveryDay(1, 0, 0, "0.6"); // a cent a second, all day
    }
    void cleanup() {
        sound.reset();
        messages.reset();
        clock.reset();
        other.reset();
        db.reset();
        core.reset();
    }

    // Each change is made by the second connection after the tick has
    // read what it changes; the next tick must act on it.
    void anotherWritersChangeCountsFromTheNextTick() {
        OpenSession();
        QVERIFY(SessionOpen);
        clock->advanceSecs(9);
        tick(); // 10 s at a cent: the tariff and the alarms are in memory now
        QCOMPARE(CurrentTimeZone, 1);
        QVERIFY(messages->boxes.isEmpty());

        // An alarm added: a session-cost limit the session has passed.
        other->writeDword(path("User1\\Alarm1"), "AlarmType", atSessionCost);
        other->writeString(path("User1\\Alarm1"), "TotalCost", "0.05");
        other->writeString(path("User1\\Alarm1"), "AlarmWaveFile", "None");
        other->writeDword(path("User1"), "NumberOfAlarms", 1);
        clock->advanceSecs(1);
        tick();
        QCOMPARE(messages->boxes.size(), qsizetype(1));
        QVERIFY(messages->boxes[0].text.startsWith("You have spent"));

        // The tariff's cost changed: ten cents a second from here.
        const double before = SessionCost;
        other->writeString(path("User1\\Mon\\TimeZone1"), "Cost", "6");
        clock->advanceSecs(1);
        tick();
        QVERIFY(qAbs(SessionCost - before - 0.10) < 1e-9);

        // The zone's hours changed so that none covers noon.
        other->writeDword(path("User1\\Mon\\TimeZone1"), "Start Time", 13 * 60);
        other->writeDword(path("User1\\Mon\\TimeZone1"), "End Time", 14 * 60);
        clock->advanceSecs(1);
        CurrentTimeZone = DetermineCurrentTimeZone();
        QCOMPARE(CurrentTimeZone, -1);

        // Today made a public holiday, whose zone covers noon again.
        other->writeDword(path("User1\\Holidays"), "NumberOfHolidays", 1);
        other->writeString(path("User1\\Holidays"), "Holiday1", DateToStr(Day));
        QCOMPARE(CalculateCurrentDay(Day), PublicHoliday);
        QCOMPARE(DetermineCurrentTimeZone(), 1);
    }

    // The same through the program's own helpers, on the one connection.
    void theProgramsOwnChangeCountsFromTheNextTick() {
        OpenSession();
        clock->advanceSecs(9);
        tick();
        WriteTimeZone(1, 1, 1, {0, 0, "6", "0", 1});
        const double before = SessionCost;
        clock->advanceSecs(1);
        tick();
        QVERIFY(qAbs(SessionCost - before - 0.10) < 1e-9);

        AlarmValues alarm;
        alarm.AlarmType = atSessionCost;
        alarm.TotalCost = "0.05";
        alarm.AlarmWaveFile = "None";
        AppendAlarm(1, alarm);
        clock->advanceSecs(1);
        tick();
        QCOMPARE(messages->boxes.size(), qsizetype(1));

        // An alarm removed is no longer checked.
        QVERIFY(RemoveAlarm(1));
        ResetAlarmFireCounts();
        clock->advanceSecs(1);
        tick();
        QCOMPARE(messages->boxes.size(), qsizetype(1));
    }

    // Two ticks in the same second write the same record: the second
    // commits nothing. A record changed by another writer is written whole
    // again by the next tick.
    void aTickCommitsOnlyWhatChanged() {
        OpenSession();
        clock->advanceSecs(9);
        tick();
        sqlite3* watcher = other->handle();
        other->keyExists(path("User1")); // a read, so the watcher's version is current
        const unsigned version = fileVersion(watcher);
        clock->advanceMs(400);
        tick();
        other->keyExists(path("User1"));
        QCOMPARE(fileVersion(watcher), version);

        const QString day = DateToStr(Day);
        other->writeString(path("User1\\Session Info\\" + day), "Session1-Cost", "garbage");
        other->deleteValue(path("User1\\Session Info\\" + day), "Session1-Start Time");
        clock->advanceMs(100);
        tick();
        QString cost, start;
        GetFromDataFile(1, day, 1, cost, sfCost);
        GetFromDataFile(1, day, 1, start, sfStartTime);
        QCOMPARE(cost, FloatToStr(SessionCost));
        QCOMPARE(start, QStringLiteral("12:00:00"));
    }

    // A session that opened in the middle of a second: the end time moves
    // at the clock's second, the time online at the session's, yet a second
    // of ticks commits once; the end time is never more than a tick behind,
    // and the closing writes the last one.
    void aSecondOfTicksCommitsOnce() {
        clock->advanceMs(600);
        OpenSession();
        tick();
        sqlite3* watcher = other->handle();
        const QString day = DateToStr(Day);
        int commits = 0;
        for (int k = 0; k < 20; ++k) {
            other->keyExists(path("User1"));
            const unsigned version = fileVersion(watcher);
            clock->advanceMs(500);
            tick();
            other->keyExists(path("User1"));
            commits += fileVersion(watcher) != version ? 1 : 0;
            QString end, online;
            GetFromDataFile(1, day, 1, end, sfEndTime);
            GetFromDataFile(1, day, 1, online, sfTimeOnline);
            const QTime now = TheClock().Now().time();
            QVERIFY2(QTime::fromString(end, "hh:mm:ss").secsTo(now) <= 1, qPrintable(end));
            QCOMPARE(online, QString::number(SessionSeconds));
        }
        QCOMPARE(commits, 10);

        clock->advanceMs(500);
        tick(); // the end time alone moves, and waits
        CloseSession();
        QString end;
        GetFromDataFile(1, day, 1, end, sfEndTime);
        QCOMPARE(end, TheClock().Now().time().toString("hh:mm:ss"));
    }

    // Ticks a few ms either side of the steps of 500 ms, against sessions
    // whose seconds turn at several points of the clock's: one commit a
    // second of session, each with the time online of its tick, and never a
    // moved end written alone.
    void aJitteredTimerCommitsOnceASecond_data() {
        QTest::addColumn<int>("openedAtMs"); // into the clock's second
        QTest::addColumn<Jitter>("jitter");
        const std::pair<const char*, Jitter> patterns[] = {
            {"on the steps", [](int) { return 0; }},
            {"3 ms either side, alternating", [](int k) { return k % 2 ? 3 : -3; }},
            {"3 ms early on the session's second", [](int k) { return k % 2 ? 0 : -3; }},
            {"3 ms late on the session's second", [](int k) { return k % 2 ? 0 : 3; }},
            {"drifting from 19 ms early to 20 late", [](int k) { return k - 20; }},
            {"one tick 4 ms early", [](int k) { return k == 12 ? -4 : 0; }},
            {"one tick 40 ms late", [](int k) { return k == 13 ? 40 : 0; }},
            {"scattered within 4 ms", [](int k) { return (k * 7919) % 9 - 4; }},
        };
        for (const int openedAt : {600, 2, 998}) {
            for (const auto& [name, jitter] : patterns)
                QTest::addRow("opened at .%03d, %s", openedAt, name) << openedAt << jitter;
        }
    }
    void aJitteredTimerCommitsOnceASecond() {
        QFETCH(int, openedAtMs);
        QFETCH(Jitter, jitter);
        clock->advanceMs(openedAtMs);
        const qint64 openedMs = TheClock().nowUtcMs();
        OpenSession();
        QVERIFY(SessionOpen);
        const int firstSeconds = SessionSeconds;
        const QString day = DateToStr(Day);
        const CommitCounter counter(db->store().handle());
        int moves = 0; // ticks that moved the time online
        for (int k = 1; k <= 40; ++k) {
            const int before = SessionSeconds;
            const int commitsBefore = counter.commits;
            clock->advanceMs(openedMs + 500 * k + jitter(k) - TheClock().nowUtcMs());
            tick();
            moves += SessionSeconds != before ? 1 : 0;
            // A commit only with a moved time online, which is always written.
            QCOMPARE(counter.commits - commitsBefore, SessionSeconds != before ? 1 : 0);
            QString end, online;
            GetFromDataFile(1, day, 1, end, sfEndTime);
            GetFromDataFile(1, day, 1, online, sfTimeOnline);
            QCOMPARE(online, QString::number(SessionSeconds));
            const QTime now = TheClock().Now().time();
            QVERIFY2(QTime::fromString(end, "hh:mm:ss").secsTo(now) <= 1, qPrintable(end));
        }
        // Some twenty seconds of session, each moved on by a tick of its
        // own, which gave its one commit.
        QVERIFY(SessionSeconds - firstSeconds >= 19);
        QCOMPARE(moves, SessionSeconds - firstSeconds);
        QCOMPARE(counter.commits, moves);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestTickReads)
#include "tst_tickreads.moc"
