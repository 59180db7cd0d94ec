#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Totals.h"
#include "platform/Locale.h"

#include <QtTest>

namespace {

// Sessions of user 2 on one day: (seconds, cost text) each.
void writeDay(const QDate& day, const QList<QPair<int, QString>>& sessions) {
    const QString date = DateToStr(day);
    WriteRegInteger("NumberOfSessions", "User2\\Session Info\\" + date, int(sessions.size()));
    for (int k = 1; k <= sessions.size(); ++k) {
        WriteToDataFile(2, date, k, "10:00:00", sfStartTime);
        WriteToDataFile(2, date, k, QString::number(sessions[k - 1].first), sfTimeOnline);
        WriteToDataFile(2, date, k, sessions[k - 1].second, sfCost);
    }
}

} // namespace

class TestReportWalk : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults());
        CurrentUser = 2;
    }
    void cleanup() {
        db.reset();
        core.reset();
    }

    // Inside a transaction whose write the store refused, every walk over
    // the days reads the file as it stands and ends without an error of its
    // own: its snapshot is only dropped. The transaction stays refused.
    void walksInARefusedTransactionReadAndEndQuietly() {
        writeDay(QDate(2024, 12, 31), {{600, "1.5"}}); // a Tuesday
        writeDay(QDate(2025, 1, 1), {{1200, "2"}});    // a Wednesday
        RegistryStore& store = db->store();
        RegistryStore::Transaction transaction(store);
        {
            const RefusedWrites refused(store);
            QVERIFY_THROWS_EXCEPTION(RegistryError, WriteRegString("Name", "User2", "x"));
        }

        QList<double> bars;
        const auto bar = [&bars](double Value) { bars << Value; };
        // A period across the year's end.
        const ReportTotals totals =
            ReadPeriodDayBars(QDate(2024, 12, 30), QDate(2025, 1, 2), sfTimeOnline, bar);
        QCOMPARE(bars, (QList<double>{0, 600, 1200}));
        QCOMPARE(totals.Sessions, 2);
        QCOMPARE(totals.Seconds, 1800);
        QCOMPARE(totals.Cost, 3.5);

        bars.clear();
        QCOMPARE(ReadMonthDayBars(1, 2025, sfCost, bar).Sessions, 1);
        QCOMPARE(bars.size(), 31);
        QCOMPARE(bars.first(), 2.0);
        bars.clear();
        QCOMPARE(ReadYearMonthBars(2024, sfTimeOnline, bar).Seconds, 600);
        QCOMPARE(bars, (QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 600}));
        bars.clear();
        QCOMPARE(ReadYearWeekdayBars(2025, sfCost, bar).Cost, 2.0);
        QCOMPARE(bars, (QList<double>{0, 0, 2, 0, 0, 0, 0}));

        CalculateAccountTotals("30/12/2024", "02/01/2025");
        QCOMPARE(AccountSessions, 2);
        QCOMPARE(AccountCost, 3.5);
        const QList<SessionDay> days = ReadSessionDays(QDate(2024, 12, 30), QDate(2025, 1, 2));
        QCOMPARE(days.size(), 2);
        QCOMPARE(days.last().Sessions.first().Seconds, 1200);

        QVERIFY_THROWS_EXCEPTION(RegistryError, transaction.commit());
    }
};

WENDREL_TEST_GUILESS_MAIN(TestReportWalk)
#include "tst_reportwalk.moc"
