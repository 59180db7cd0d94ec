#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/Locale.h"

#include <QtTest>

namespace {

// A clock that moves on by one millisecond at every reading, like a tick
// that takes a while: a lookup that reads the clock twice sees two moments.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(const QDateTime& start) : m_now(start.toMSecsSinceEpoch()) {
        setClock(this);
    }
    ~SteppingClock() override { setClock(nullptr); }
    qint64 nowUtcMs() const override { return m_now++; }
    QTimeZone zone() const override { return QTimeZone::utc(); }
    bool setUtcMs(qint64) override { return false; }

private:
    mutable qint64 m_now;
};

const QDate Monday(2026, 3, 16);
const QDate Saturday(2026, 3, 21);

} // namespace

// The tariff of user 1 over a real store.
class TestTariff : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;

    // "Mon=480-1080,1080-1439;Tue=0-479": the zones of each day type.
    static void writeZones(const QString& layout) {
        for (const QString& day : layout.split(';', Qt::SkipEmptyParts)) {
            const QStringList parts = day.split('=');
            const int dayType = int(DayTypeNames.indexOf(parts[0]));
            const QStringList zones = parts.value(1).split(',', Qt::SkipEmptyParts);
            WriteTimeZoneCount(1, dayType, int(zones.size()));
            for (int i = 0; i < zones.size(); ++i)
                WriteTimeZone(1, dayType, i + 1,
                              {zones[i].section('-', 0, 0).toInt(),
                               zones[i].section('-', 1, 1).toInt(), "0", "0", 0});
        }
    }
    static void writeHolidays(const QStringList& holidays) {
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", holidays.size());
        for (int i = 0; i < holidays.size(); ++i)
            WriteRegString("Holiday" + QString::number(i + 1), "User1\\Holidays", holidays[i]);
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults()); // "dd/MM/yyyy"
        CurrentUser = 1;
        NumberOfTimeZones = 99;
    }
    void cleanup() {
        db.reset();
        core.reset();
    }

    // The price rule: a zone's price, the lengths at which the ticks charge
    // the session in turn, and the cost. A session priced in one go (the
    // session editor's Calculate) costs what its ticks charged.
    void thePriceOfASession_data() {
        QTest::addColumn<int>("feeType");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("perMinute");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<double>("cost");
        QTest::newRow("minimum charge holds to 300 s")
            << 0 << 0.1 << 0.02 << QList<int>{1, 2, 300} << 0.10;
        QTest::newRow("minimum charge then per second")
            << 0 << 0.1 << 0.02 << QList<int>{1, 300, 301, 420} << 0.14;
        // The fee paid for the first 300 seconds also when the tick that
        // passes it comes late.
        QTest::newRow("minimum charge passed in one late tick")
            << 0 << 0.1 << 0.02 << QList<int>{1, 2, 3600} << 1.20;
        QTest::newRow("minimum charge, 60 s in one go")
            << 0 << 0.1 << 0.06 << QList<int>{60} << 0.1;
        QTest::newRow("base charge from the first second")
            << 1 << 0.1 << 0.02 << QList<int>{1} << 0.10 + 0.02 / 60;
        QTest::newRow("base charge grows per second")
            << 1 << 0.1 << 0.02 << QList<int>{1, 60} << 0.12;
        QTest::newRow("base charge, 600 s in one go") << 1 << 0.1 << 0.06 << QList<int>{600} << 0.7;
        QTest::newRow("no price") << 0 << 0.0 << 0.0 << QList<int>{1, 101} << 0.0;
        // A fee below nothing is no minimum: the time cost from the start.
        QTest::newRow("minimum charge below nothing")
            << 0 << -0.1 << -0.6 << QList<int>{60} << -0.6;
    }
    void thePriceOfASession() {
        QFETCH(int, feeType);
        QFETCH(double, fee);
        QFETCH(double, perMinute);
        QFETCH(QList<int>, ticks);
        QFETCH(double, cost);
        const ZonePrice price{feeType, perMinute, fee};
        SessionCharge charge;
        for (int seconds : ticks)
            charge = ChargeSession(charge, price, seconds);
        QCOMPARE(charge.Seconds, ticks.last());
        QCOMPARE(charge.Cost + 1, cost + 1);
        QCOMPARE(SessionPrice(price, ticks.last()) + 1, cost + 1);
    }

    // What was charged stays charged: a base charge met on the way is added
    // once to what the minimum charge came to, and a clock put back lowers
    // nothing.
    void whatWasChargedStaysCharged() {
        const ZonePrice minimum{0, 0.02, 0.1};
        const ZonePrice base{1, 0.6, 0.5}; // a cent a second
        SessionCharge charge;
        for (int seconds : {1, 300})
            charge = ChargeSession(charge, minimum, seconds);
        QCOMPARE(charge.Cost, 0.10);
        QVERIFY(!charge.FeeCharged);
        charge = ChargeSession(charge, base, 301);
        QCOMPARE(charge.Cost, 0.61);
        QVERIFY(charge.FeeCharged);
        charge = ChargeSession(charge, ZonePrice{1, 0.6, 5}, 360);
        QCOMPARE(charge.Cost, 1.20);
        charge = ChargeSession(charge, base, 100);
        QCOMPARE(charge.Cost, 1.20);
        QCOMPARE(charge.Seconds, 100);
    }

    void theZoneInForce_data() {
        QTest::addColumn<QString>("zones");
        QTest::addColumn<QStringList>("holidays");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("dayType");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("count");
        const auto at = [](const QDate& d, int h, int m, int s = 0, int ms = 0) {
            return QDateTime(d, QTime(h, m, s, ms), QTimeZone::utc());
        };
        const QString evening = "Mon=480-1080,1080-1439";
        const QString night = "Mon=1320-360;Tue=1320-360";
        QTest::newRow("no zone for the day")
            << "Tue=0-0" << QStringList() << at(Monday, 12, 0) << 1 << -1 << 0;
        QTest::newRow("shared minute: lower zone")
            << evening << QStringList() << at(Monday, 18, 0) << 1 << 1 << 2;
        QTest::newRow("minute after: next zone")
            << evening << QStringList() << at(Monday, 18, 1) << 1 << 2 << 2;
        QTest::newRow("before the first zone")
            << evening << QStringList() << at(Monday, 7, 59) << 1 << -1 << 2;
        QTest::newRow("across midnight, late")
            << night << QStringList() << at(Monday, 23, 30) << 1 << 1 << 1;
        QTest::newRow("across midnight, 00:00")
            << night << QStringList() << at(Monday.addDays(1), 0, 0) << 2 << 1 << 1;
        QTest::newRow("across midnight, end minute")
            << night << QStringList() << at(Monday, 6, 0, 59, 999) << 1 << 1 << 1;
        QTest::newRow("across midnight, minute after end")
            << night << QStringList() << at(Monday, 6, 1) << 1 << -1 << 1;
        QTest::newRow("whole day, 00:00")
            << "Mon=600-600" << QStringList() << at(Monday, 0, 0) << 1 << 1 << 1;
        QTest::newRow("whole day, 09:59")
            << "Mon=600-600" << QStringList() << at(Monday, 9, 59) << 1 << 1 << 1;
        QTest::newRow("gap between zones")
            << "Mon=480-600,700-800" << QStringList() << at(Monday, 10, 30) << 1 << -1 << 2;
        QTest::newRow("23:59:59.999 is still Monday") << "Mon=480-1439;Tue=0-479" << QStringList()
                                                      << at(Monday, 23, 59, 59, 999) << 1 << 1 << 1;
        QTest::newRow("public holiday on a Saturday")
            << "Sat=0-0;Public Holiday=100-200,0-0" << QStringList{"01/01/2026", "21/03/2026"}
            << at(Saturday, 12, 0) << 8 << 2 << 2;
        QTest::newRow("holiday in another date format never matches")
            << "Sat=0-0;Public Holiday=0-0" << QStringList{"2026-03-21", "21/3/2026"}
            << at(Saturday, 12, 0) << 6 << 1 << 1;
    }
    void theZoneInForce() {
        QFETCH(QString, zones);
        QFETCH(QStringList, holidays);
        QFETCH(QDateTime, now);
        QFETCH(int, dayType);
        QFETCH(int, zone);
        QFETCH(int, count);
        writeZones(zones);
        writeHolidays(holidays);
        QCOMPARE(CalculateCurrentDay(now.date()), dayType);
        QCOMPARE(DetermineCurrentTimeZone(now), zone);
        QCOMPARE(NumberOfTimeZones, count);
        // The forms without a moment read the clock.
        FakeClock clock(now);
        QCOMPARE(CalculateCurrentDay(), dayType);
        QCOMPARE(DetermineCurrentTimeZone(), zone);
    }

    // A tick that reads the clock once per step would take Monday as the day
    // and Tuesday 00:00 as the minute, find no zone and close the session.
    void aTickAcrossMidnightJudgesOneMoment() {
        writeZones("Mon=480-1439;Tue=0-479");
        SteppingClock clock(QDateTime(Monday, QTime(23, 59, 59, 999), QTimeZone::utc()));
        QCOMPARE(DetermineCurrentTimeZone(), 1);
        QCOMPARE(DetermineCurrentTimeZone(), 1); // now Tuesday 00:00:00.001
        QCOMPARE(CalculateCurrentDay(), 2);
    }

    // Missing minutes must not read as 0 (a whole-day zone 0-0) nor as the
    // previous zone's minutes; a copy of the day leaves such zones out.
    void aZoneWithoutItsMinutesIsNoZone() {
        writeZones("Mon=480-600,0-0,0-0");
        DeleteRegValue("User1\\Mon\\TimeZone2", "Start Time");
        DeleteRegValue("User1\\Mon\\TimeZone3", "End Time");
        WriteRegInteger("NumberOfTimeZones", "User1\\Mon", 4);
        WriteRegInteger("Start Time", "User1\\Mon\\TimeZone4", 700);
        WriteRegInteger("End Time", "User1\\Mon\\TimeZone4", 800);
        const QDateTime now(Monday, QTime(12, 0), QTimeZone::utc());
        QCOMPARE(DetermineCurrentTimeZone(now), 4);
        QCOMPARE(DetermineCurrentTimeZone(now.addSecs(-5 * 3600)), -1);
        QVERIFY(!CheckTimeZoneOverLap(900, 1000, 1));
        QVERIFY(CheckTimeZoneOverLap(750, 760, 1));

        CopyTimeZones(1, 1, {2});
        QCOMPARE(ReadTimeZoneCount(1, 2), 2);
        const QDateTime tuesday = now.addDays(1);
        QCOMPARE(DetermineCurrentTimeZone(tuesday), 2);
        QCOMPARE(DetermineCurrentTimeZone(tuesday.addSecs(-5 * 3600)), -1);
        QCOMPARE(DetermineCurrentTimeZone(tuesday.addSecs(-3 * 3600)), 1);
    }

    // A removal under a count above the zones stored leaves the count it
    // writes, not one below the damaged count, in the run's zone count.
    void aRemovalUnderADamagedCountCountsTheZonesLeft() {
        writeZones("Mon=480-600,600-700");
        WriteRegInteger("NumberOfTimeZones", "User1\\Mon", 1000);
        QVERIFY(RemoveTimeZone(1, 1, 1));
        int stored = 0;
        ReadRegInteger("NumberOfTimeZones", "User1\\Mon", stored);
        QCOMPARE(stored, 1);
        QCOMPARE(NumberOfTimeZones, 1);
        QVERIFY(!RemoveTimeZone(1, 1, 2));
    }

    void theOverlapOfANewZone_data() {
        QTest::addColumn<QString>("zones");
        QTest::addColumn<int>("startMin");
        QTest::addColumn<int>("endMin");
        QTest::addColumn<bool>("collides");
        const QString day = "Mon=480-1080";
        QTest::newRow("no zones") << "Tue=0-0" << 0 << 0 << false;
        QTest::newRow("18:00-20:00 after 08:00-18:00") << day << 1080 << 1200 << false;
        QTest::newRow("06:00-08:00 before it") << day << 360 << 480 << false;
        QTest::newRow("07:00-09:00 into its start") << day << 420 << 540 << true;
        QTest::newRow("09:00-10:00 inside it") << day << 540 << 600 << true;
        QTest::newRow("17:00-19:00 over its end") << day << 1020 << 1140 << true;
        QTest::newRow("06:00-05:00 round it") << day << 360 << 300 << true;
        QTest::newRow("whole-day zone: minute Z alone") << "Mon=600-600" << 600 << 601 << false;
        QTest::newRow("whole-day zone: Z and the next") << "Mon=600-600" << 600 << 602 << true;
        QTest::newRow("whole-day zone: a minute before Z") << "Mon=600-600" << 599 << 600 << true;
        QTest::newRow("whole-day proposal") << day << 0 << 0 << true;
        QTest::newRow("whole-day proposal, no interior") << "Mon=480-481" << 700 << 700 << false;
        QTest::newRow("across midnight: before it") << "Mon=1320-360" << 1200 << 1320 << false;
        QTest::newRow("across midnight: after it") << "Mon=1320-360" << 360 << 480 << false;
        QTest::newRow("across midnight: late") << "Mon=1320-360" << 1380 << 1400 << true;
        QTest::newRow("across midnight: early") << "Mon=1320-360" << 300 << 420 << true;
        QTest::newRow("second zone collides") << "Mon=0-60,480-1080" << 500 << 510 << true;
        QTest::newRow("end minute beyond the day ends") << "Mon=480-481" << 0 << 2000 << false;
    }
    // A zone is added with its count or not at all: refused at the count,
    // the day keeps its zones and gains no uncounted one.
    void anAddRefusedHalfWayLeavesTheDayAsItWas() {
        writeZones("Mon=480-1080");
        {
            RefusedWrites refused(db->store(), "NumberOfTimeZones");
            QVERIFY_THROWS_EXCEPTION(RegistryError, AddTimeZone(1, 1, 0, 100));
        }
        QCOMPARE(ReadTimeZoneCount(1, 1), 1);
        QVERIFY(!db->store().keyExists(ProductPath(TimeZoneKey(1, 1, 2))));
    }

    void theOverlapOfANewZone() {
        QFETCH(QString, zones);
        QFETCH(int, startMin);
        QFETCH(int, endMin);
        QFETCH(bool, collides);
        writeZones(zones);
        QCOMPARE(CheckTimeZoneOverLap(startMin, endMin, 1), collides);
        QCOMPARE(NumberOfTimeZones, zones.startsWith("Mon") ? zones.count(',') + 1 : 0);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestTariff)
#include "tst_tariff.moc"
