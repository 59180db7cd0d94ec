// bench_periods: QBENCHMARK figures of the account-period list and the period
// totals on the benchmark database. The folder comes from
// $WENDREL_BENCH_DATA; without it the database is generated in a temporary
// folder first (see wendrel-bench-gendb). QtTest's own options apply, e.g.
// -iterations 25 or -median 9.

#include "BenchData.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Totals.h"
#include "platform/Locale.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class BenchPeriods : public QObject {
    Q_OBJECT
    QTemporaryDir m_temp;
    std::unique_ptr<RegistryStore> m_store;
    QString m_first, m_last;

private slots:
    void initTestCase() {
        QString folder = qEnvironmentVariable("WENDREL_BENCH_DATA");
        if (folder.isEmpty()) {
            folder = m_temp.path();
            int days = 0;
            WriteBenchDatabase(folder, &days);
            qInfo("Generated %d days in %s", days, qPrintable(folder));
        }
        m_store = RegistryStore::open(QDir(folder).filePath(QStringLiteral("wendrel.db"))).store;
        RegistryObject = m_store.get();
        setFmt(FormatSettings::loadOrCreate(*RegistryObject));

        CurrentUser = 1;
        LoggedIn = true;
        ReadRegString("Creation Date", "User1", UserCreationDate);
        AccountStartDate = CalculateAccountStartDate();
        AccountEndDate = CalculateEndAccountDate(AccountStartDate);

        AccountPeriodItems();
        m_first = DateToStr(AccountPeriods[1].StartDate);
        m_last = DateToStr(AccountPeriods.last().EndDate);
        CalculateAccountTotals(m_first, m_last);
        qInfo("%d periods (%s .. %s): %d sessions, %d s online, cost %s",
              int(AccountPeriods.size()) - 1, qPrintable(m_first), qPrintable(m_last),
              AccountSessions, AccountTimeOnline, qPrintable(FormatCurrency(AccountCost)));
    }
    void cleanupTestCase() {
        RegistryObject = nullptr;
        m_store.reset();
    }

    void accountPeriodList() {
        QBENCHMARK {
            AccountPeriodItems();
        }
    }
    void totalsOfAllPeriods() {
        QBENCHMARK {
            CalculateAccountTotals(m_first, m_last);
        }
    }
    void totalsOfEachPeriod() {
        QBENCHMARK {
            for (int k = 1; k < AccountPeriods.size(); ++k)
                CalculateAccountTotals(DateToStr(AccountPeriods[k].StartDate),
                                       DateToStr(AccountPeriods[k].EndDate));
        }
    }
    void currentPeriodTotals() {
        QBENCHMARK {
            CalculateAccountTotals(AccountStartDate, AccountEndDate);
        }
    }
    void todaysTotals() {
        QBENCHMARK {
            CalculateDailyTotals();
        }
    }
};

QTEST_GUILESS_MAIN(BenchPeriods)
#include "bench_periods.moc"
