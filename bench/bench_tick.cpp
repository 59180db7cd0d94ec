// bench_tick [data folder] [--seconds N]: a session as the program spends
// it, against plain SQLite committing what the program committed. The
// program's tick runs every 500 ms of its timer, a few ms off the step (the
// clock lands within 4 ms either side of it, in a fixed pseudo-random
// pattern), and each tick is followed by what the event loop does for it:
// the floating window, shown on the offscreen platform, lays out and paints
// the texts the tick set. A tick's time is the tick (zone lookup, pricing,
// alarms, record rewrite, the texts); the posted events are timed apart.
// The peer commits the record's changed values right after each tick of the
// program that changed them, so the machine's drift touches both alike.
// Prints "measure, bar, figure" lines: the median of the ratios of blocks
// of ten seconds (bar 1.2x) and their spread, the same ratio with the paint
// (no bar), the store's commits a second of session (bar 1: one sync a
// second, whatever the jitter), and the medians behind them. The database
// is copied (or generated, when no folder is given) into a temporary
// folder, so the one given is never changed.

#include "BenchData.h"
#include "core/Alarms.h"

#include "core/Dialup.h"
#include "core/Monitor.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "monitor/TaskBarWindow.h"
#include "platform/Clock.h"
#include "platform/DialupLine.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double BarRatio = 1.2;
constexpr int TickMs = 500;      // the program's tick timer
constexpr int JitterMs = 4;      // how far off the step a tick may land
constexpr int BlockSeconds = 10; // the ratio's block: some ten commits each

// Today 600 ms past noon, moved on by hand; never set. The session opens in
// the middle of a second, as a real line comes up: its seconds turn half a
// second after the clock's.
class SteppingClock final : public Clock {
public:
    qint64 nowUtcMs() const override { return m_now; }
    // The program's own clock keeps the zone it asked for.
    QTimeZone zone() const override { return m_system.zone(); }
    bool setUtcMs(qint64) override { return false; }
    void set(qint64 ms) { m_now = ms; }

private:
    SystemClock m_system;
    qint64 m_now = QDateTime(QDate::currentDate(), QTime(12, 0, 0, 600)).toMSecsSinceEpoch();
};

class ConnectedLine final : public DialupLine {
public:
    QList<DialupConnection> connections() const override {
        return {{QStringLiteral("ppp0"), DialupConnected}};
    }
    bool hangUp(const QString&) override { return true; }
    DialupCounters counters() const override { return {1'000'000, 200'000}; }
};

qint64 cpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double nsOf(const std::function<void()>& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A tariff of one zone over the whole day and three alarms that watch the
// session without firing.
void addTariffAndAlarms() {
    WriteAllDayTariff();
    for (const TAlarmType type : {atSessionTime, atSessionCost, atAccountCost}) {
        AlarmValues alarm;
        alarm.AlarmType = type;
        alarm.AllowanceTime = 100'000;
        alarm.TotalCost = "1000000";
        alarm.AlarmWaveFile = "None";
        AppendAlarm(1, alarm);
    }
}

bool check(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// Plain SQLite at its best: a table shaped like the store's and filled like
// the benchmark database, the same journal and sync settings, statements
// prepared once, and a commit of the changed values alone.
class PlainSqlite {
public:
    PlainSqlite(const QString& path, int sessions) {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        check(sqlite3_exec(m_db,
                           "CREATE TABLE vals(key_id INTEGER NOT NULL, name_fold TEXT NOT NULL, "
                           "seq INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
                           "data BLOB, PRIMARY KEY(key_id, name_fold)) WITHOUT ROWID",
                           nullptr, nullptr, nullptr),
              m_db, "create");
        check(sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO vals VALUES(?1, ?2, ?3, ?2, 1, ?4)",
                                 -1, &m_upsert, nullptr),
              m_db, "prepare");
        sqlite3_prepare_v2(m_db, "BEGIN", -1, &m_begin, nullptr);
        sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_commit, nullptr);
        m_session = sessions;
        step(m_begin);
        for (int s = 0; s < sessions; ++s)
            for (int field = 0; field < 6; ++field)
                write(s, field, "12:34:56");
        step(m_commit);
    }
    ~PlainSqlite() {
        sqlite3_finalize(m_upsert);
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_commit);
        sqlite3_close(m_db);
    }
    sqlite3* handle() const { return m_db; }
    // The open session's changed fields, in one transaction.
    void commit(const QList<std::pair<int, QByteArray>>& changed) {
        step(m_begin);
        for (const auto& [field, data] : changed)
            write(m_session, field, data);
        check(step(m_commit), m_db, "commit");
    }

private:
    int step(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc;
    }
    void write(int key, int field, const QByteArray& data) {
        const QByteArray name =
            QByteArray::number(key % 3 + 1) + "-field" + QByteArray::number(field);
        sqlite3_bind_int(m_upsert, 1, key / 3);
        sqlite3_bind_text(m_upsert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_upsert, 3, field);
        sqlite3_bind_blob(m_upsert, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(m_upsert), m_db, "upsert");
        sqlite3_reset(m_upsert);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    int m_session = 0;
};

// The open session's record as the store holds it.
QStringList sessionRecord() {
    QStringList values;
    for (int field = sfStartTime; field <= sfCost; ++field) {
        QString value;
        GetFromDataFile(CurrentUser, DateToStr(SessionDate), SessionCount, value, field);
        values.append(value);
    }
    return values;
}

// One "measure, bar, figure" line; a bar of 0 is printed "-" (no bar).
void printLine(const char* measure, double bar, const QString& figure) {
    std::printf("%s, %s, %s\n", measure, bar > 0 ? qPrintable(QString::number(bar)) : "-",
                qPrintable(figure));
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// Counts the commits of the store's connection.
int StoreCommits = 0;

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir temp;
    QString given;
    int seconds = 600;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size())
            seconds = std::max(2 * BlockSeconds, args[++i].toInt());
        else
            given = args[i];
    }
    seconds -= seconds % BlockSeconds;
    int days = 0;
    if (given.isEmpty()) {
        WriteBenchDatabase(temp.path(), &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(temp.path()));
    } else if (!QFile::copy(QDir(given).filePath("wendrel.db"), temp.filePath("wendrel.db"))) {
        std::fprintf(stderr, "No wendrel.db in %s\n", qPrintable(given));
        return 1;
    }

    auto opened = RegistryStore::open(temp.filePath("wendrel.db"));
    if (!opened.store) {
        std::fprintf(stderr, "Cannot open the database\n");
        return 1;
    }
    RegistryObject = opened.store.get();
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));
    SetDefaultSettings();
    AutoClockCorrect = false;
    ProgramRunOnFullConnect = false;
    PlaySoundOnConnect = PlaySoundOnDisconnect = false;
    CheckClockTamper = false;
    ShowTaskBarWindow = ShowFloatingWindow = true; // the defaults, said
    SteppingClock clock;
    setClock(&clock);
    ConnectedLine line;
    setDialupLine(&line);

    addTariffAndAlarms();
    CurrentUser = 1;
    LoggedIn = true;
    OnlineDetection = true;
    ReadRegString("Creation Date", "User1", UserCreationDate);
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    if (days == 0)
        days = int(StrToDate(UserCreationDate).daysTo(TheClock().Today())) + 1;

    // The floating window as the program has it: made at start, shown by
    // the session's opening.
    TTaskBarWindowForm floating;
    ConnectionPoll();
    SessionTick();
    QCoreApplication::processEvents(); // shown and painted once
    if (!SessionOpen || !floating.isVisible()) {
        std::fprintf(stderr, "No session opened, or no floating window shown\n");
        return 1;
    }
    // The steps of the timer from the session's opening, and where each
    // tick lands off its step: the same pattern every run.
    qint64 stepMs = clock.nowUtcMs();
    std::minstd_rand pattern(22);
    std::uniform_int_distribution<int> jitter(-JitterMs, JitterMs);
    // The tick itself, and then the event loop's share of it: the texts'
    // layout requests and the floating window's paint. Both timed; Paint
    // receives the second.
    double paintNs = 0;
    const auto tick = [&] {
        stepMs += TickMs;
        clock.set(stepMs + jitter(pattern));
        SessionTick();
        paintNs = nsOf([] { QCoreApplication::sendPostedEvents(); });
    };
    for (int i = 0; i < 20; ++i) // warm the caches
        tick();

    PlainSqlite plain(temp.filePath("plain.db"), std::max(days, 365) * 3);
    // Both logs start empty: a commit that grows its log syncs more than
    // one that overwrites a log already grown, as the filling left it.
    for (sqlite3* db : {RegistryObject->handle(), plain.handle()})
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_commit_hook(
        RegistryObject->handle(),
        [](void*) {
            ++StoreCommits;
            return 0;
        },
        nullptr);
    QStringList record = sessionRecord();
    const int firstSeconds = SessionSeconds;
    // The two ticks of each second apart: near .100 of the clock the end
    // time moves, near .600 the session's second.
    std::vector<double> tickNs[2], plainNs, blockRatios, blockPaintedRatios, paintsNs;
    double blockTicksNs = 0, blockPaintNs = 0, blockPlainNs = 0;
    std::vector<double> secondNs;
    qint64 tickCpuNs = 0; // user + system time of the ticks alone
    for (int s = 0; s < seconds; ++s) {
        double second = 0;
        for (int k = 0; k < 1000 / TickMs; ++k) {
            const qint64 cpuBefore = cpuNs();
            const double ns = nsOf(tick) - paintNs;
            tickCpuNs += cpuNs() - cpuBefore;
            tickNs[k].push_back(ns);
            blockTicksNs += ns;
            paintsNs.push_back(paintNs);
            blockPaintNs += paintNs;
            second += ns + paintNs;
            // What the tick wrote: the fields that changed, as text.
            const QStringList now = sessionRecord();
            QList<std::pair<int, QByteArray>> changed;
            for (int field = 0; field < now.size(); ++field)
                if (now[field] != record.value(field))
                    changed.append({field, now[field].toUtf8()});
            record = now;
            if (!changed.isEmpty()) {
                const double peer = nsOf([&] { plain.commit(changed); });
                plainNs.push_back(peer);
                blockPlainNs += peer;
            }
        }
        secondNs.push_back(second);
        if ((s + 1) % BlockSeconds == 0) {
            if (blockPlainNs <= 0) {
                std::fprintf(stderr, "The record did not change in %d s\n", BlockSeconds);
                return 1;
            }
            blockRatios.push_back(blockTicksNs / blockPlainNs);
            blockPaintedRatios.push_back((blockTicksNs + blockPaintNs) / blockPlainNs);
            blockTicksNs = blockPaintNs = blockPlainNs = 0;
        }
    }
    sqlite3_commit_hook(RegistryObject->handle(), nullptr, nullptr);
    const int priced = SessionSeconds;
    const int sessionSeconds = SessionSeconds - firstSeconds;
    CloseSession();

    std::printf("%d s of a session (%d s priced, %d ticks of %d ms, landing within %d ms of the "
                "step), interleaved tick by tick with plain SQLite; the floating window shown "
                "offscreen; %d days of records\n",
                seconds, priced, int(tickNs[0].size() + tickNs[1].size()), TickMs, JitterMs, days);
    const auto [low, high] = std::minmax_element(blockRatios.begin(), blockRatios.end());
    std::vector<double> sorted = blockRatios;
    std::sort(sorted.begin(), sorted.end());
    const double q1 = sorted[sorted.size() / 4];
    const double q3 = sorted[sorted.size() * 3 / 4];
    printLine("ticks / plain SQLite commits, 10 s blocks (median)", BarRatio,
              fixed(median(blockRatios), 2));
    printLine("ticks / plain SQLite commits, 10 s blocks, quartiles", BarRatio,
              fixed(q1, 2) + " .. " + fixed(q3, 2));
    // Blocks swing with the disk's syncs: shown, held to no bar.
    printLine("ticks / plain SQLite commits, 10 s blocks, min .. max", 0,
              fixed(*low, 2) + " .. " + fixed(*high, 2));
    // What the session costs the program a tick, the window's paint
    // included: shown, held to no bar (the bar is the tick's own work).
    printLine("ticks and the floating window's paint / plain SQLite commits, 10 s blocks (median)",
              0, fixed(median(blockPaintedRatios), 2));
    printLine("store commits a second of session", 1,
              fixed(double(StoreCommits) / std::max(1, sessionSeconds), 2));
    printLine("one second of ticks us (median)", 0, fixed(median(secondNs) / 1e3, 1));
    printLine("tick on the clock's second us (median)", 0, fixed(median(tickNs[0]) / 1e3, 1));
    printLine("tick on the session's second us (median)", 0, fixed(median(tickNs[1]) / 1e3, 1));
    printLine("floating window's paint after a tick us (median)", 0,
              fixed(median(paintsNs) / 1e3, 1));
    printLine("plain SQLite commit us (median)", 0, fixed(median(plainNs) / 1e3, 1));
    // Comparable with the CPU a minute of a running program with a session.
    printLine("CPU of the ticks ms/min of session", 0, fixed(tickCpuNs / 1e6 / seconds * 60, 1));
    setDialupLine(nullptr);
    setClock(nullptr);
    RegistryObject = nullptr;
    return 0;
}
