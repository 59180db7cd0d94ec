#include "platform/Clock.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void systemClockReadsNow() {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 read = TheClock().nowUtcMs();
        QVERIFY(read >= before && read - before < 5000);
        QCOMPARE(TheClock().Today(), QDate::currentDate());
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
