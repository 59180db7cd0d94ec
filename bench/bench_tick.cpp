// bench_tick [data folder]: times one session tick (zone lookup, pricing,
// alarms, record rewrite) on the ten-year benchmark database against plain
// SQLite committing the same six values, and prints the ratio. The database
// is copied (or generated, when no folder is given) into a temporary folder,
// so the one given is never changed.

#include "BenchData.h"
#include "core/Alarms.h"

#include "core/Dialup.h"
#include "core/Monitor.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "platform/Clock.h"
#include "platform/DialupLine.h"
#include "platform/Locale.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Ticks = 400;

// Today at noon, a second later at every tick, so each tick prices a new
// second and rewrites changed values; never set.
class SteppingClock final : public Clock {
public:
    qint64 nowUtcMs() const override { return m_now; }
    QTimeZone zone() const override { return QTimeZone::systemTimeZone(); }
    bool setUtcMs(qint64) override { return false; }
    void step() { m_now += 1000; }

private:
    qint64 m_now = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
};

class ConnectedLine final : public DialupLine {
public:
    QList<DialupConnection> connections() const override {
        return {{QStringLiteral("ppp0"), DialupConnected}};
    }
    bool hangUp(const QString&) override { return true; }
    DialupCounters counters() const override { return {1'000'000, 200'000}; }
};

// Median of Ticks timings of f, in microseconds.
double medianMicros(const std::function<void()>& f) {
    std::vector<double> us;
    QElapsedTimer timer;
    for (int i = 0; i < Ticks; ++i) {
        timer.restart();
        f();
        us.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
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

// The six values of one session record, written with a prepared upsert in
// one transaction, on a table shaped like the store's and filled like the
// ten-year database, with the same journal and sync settings.
double plainSqliteMicros(const QString& path, int sessions) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    check(sqlite3_exec(db,
                       "CREATE TABLE vals(key_id INTEGER NOT NULL, name_fold TEXT NOT NULL, "
                       "seq INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
                       "data BLOB, PRIMARY KEY(key_id, name_fold)) WITHOUT ROWID",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* upsert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO vals VALUES(?1, ?2, ?3, ?2, 1, ?4)", -1,
                             &upsert, nullptr),
          db, "prepare");
    const auto write = [&](int key, int field, const QByteArray& data) {
        const QByteArray name =
            QByteArray::number(key % 3 + 1) + "-field" + QByteArray::number(field);
        sqlite3_bind_int(upsert, 1, key / 3);
        sqlite3_bind_text(upsert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert, 3, field);
        sqlite3_bind_blob(upsert, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(upsert), db, "upsert");
        sqlite3_reset(upsert);
    };
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int s = 0; s < sessions; ++s) {
        for (int field = 0; field < 6; ++field)
            write(s, field, "12:34:56");
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    int n = 0;
    const double us = medianMicros([&] {
        ++n;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int field = 0; field < 6; ++field)
            write(sessions, field, QByteArray::number(n));
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    });
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    return us;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString given = app.arguments().value(1);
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

    ConnectionPoll();
    SessionTick();
    if (!SessionOpen) {
        std::fprintf(stderr, "No session opened\n");
        return 1;
    }
    const auto tickOneSecondOn = [&] {
        clock.step();
        SessionTick();
    };
    for (int i = 0; i < 10; ++i) // warm the caches
        tickOneSecondOn();
    const double tick = medianMicros(tickOneSecondOn);
    const int seconds = SessionSeconds;
    CloseSession();
    std::printf("session tick (%d, median; %d s priced)   %9.1f us\n", Ticks, seconds, tick);

    const double plain = plainSqliteMicros(temp.filePath("plain.db"), std::max(days, 3650) * 3);
    std::printf("plain SQLite, six values in one commit    %9.1f us\n", plain);
    std::printf("ratio tick / plain SQLite                 %9.2f  (goal: under 2)\n", tick / plain);
    setDialupLine(nullptr);
    setClock(nullptr);
    RegistryObject = nullptr;
    return 0;
}
