/*
 * Checks that the program-wide clock reads the machine's current instant and date, and that any
 * Clock gives local dates and times in its own time zone rather than the machine's. A
 * fixed-instant Clock subclass supplies an instant and a zone. Each data row then passes that
 * instant through Now() and Today() and compares the local parts. It also checks that the instant
 * itself comes back unchanged.
 */
#include "ProgramWarnings.h"
#include "platform/Clock.h"

#include <QtTest>

namespace {
// A clock standing at one instant in a zone of its own.
class StandingClock final : public Clock {
public:
    StandingClock(qint64 ms, const QTimeZone& zone) : m_ms(ms), m_zone(zone) {}
    qint64 nowUtcMs() const override { return m_ms; }
    QTimeZone zone() const override { return m_zone; }
    // Setting the time is refused, so the instant this clock reports cannot move during a test.
    bool setUtcMs(qint64) override { return false; }

private:
    qint64 m_ms;
    QTimeZone m_zone;
};
} // namespace

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void systemClockReadsNow() {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 read = TheClock().nowUtcMs();
        // A read earlier than the one taken just before fails; up to five seconds between the two
        // reads are allowed for scheduling delay.
        QVERIFY(read >= before && read - before < 5000);
        QCOMPARE(TheClock().Today(), QDate::currentDate());
    }

    // Local times are the clock's zone's, never the machine's: the day
    // changes at the zone's midnight and a daylight-saving change moves the
    // local time, not the instant.
    void localTimeIsTheClocksZone_data() {
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("local");
        // The expected local values carry no zone, because only their date and time parts are
        // compared.
        const auto at = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi));
        };
        // Berlin is still one hour ahead of UTC in mid-March, so 23:30 UTC is already 00:30 on the
        // 16th.
        QTest::newRow("Berlin, after its midnight")
            << QDateTime(QDate(2026, 3, 15), QTime(23, 30), QTimeZone::utc())
            << QByteArray("Europe/Berlin") << at(2026, 3, 16, 0, 30);
        QTest::newRow("London, before the clocks go forward")
            << QDateTime(QDate(2026, 3, 29), QTime(0, 59), QTimeZone::utc())
            << QByteArray("Europe/London") << at(2026, 3, 29, 0, 59);
        // London's clocks go forward at 01:00 UTC on this date, so one minute after 00:59 UTC the
        // local time reads 02:00.
        QTest::newRow("London, after")
            << QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc())
            << QByteArray("Europe/London") << at(2026, 3, 29, 2, 0);
        // New York is five hours behind UTC in January, so 03:00 UTC on New Year's Day is still
        // 22:00 on the last day of the previous year.
        QTest::newRow("New York, the day before")
            << QDateTime(QDate(2026, 1, 1), QTime(3, 0), QTimeZone::utc())
            << QByteArray("America/New_York") << at(2025, 12, 31, 22, 0);
    }
    void localTimeIsTheClocksZone() {
        QFETCH(QDateTime, utc);
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, local);
        const QTimeZone tz(zone);
        // Zones are looked up by IANA id, so a machine without zone data skips the row rather than
        // failing it.
        if (!tz.isValid())
            QSKIP("no time-zone data for this zone (package tzdata)");
        StandingClock clock(utc.toMSecsSinceEpoch(), tz);
        QCOMPARE(clock.Now().date(), local.date());
        QCOMPARE(clock.Now().time(), local.time());
        QCOMPARE(clock.Today(), local.date());
        // Now() expresses the same instant in the zone, so its milliseconds since the epoch match
        // the UTC input exactly.
        QCOMPARE(clock.Now().toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
    }
};

WENDREL_TEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
