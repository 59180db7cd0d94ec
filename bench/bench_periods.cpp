// bench_periods [data folder]: times the account-period list and the period
// totals on the benchmark database (written to a temporary folder when no
// folder is given; see wendrel-bench-gendb).

#include "BenchData.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Totals.h"
#include "platform/Locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 25;

// Runs f Runs times after one warm-up run; prints the first (cold) run and
// the median and best of the rest, in milliseconds.
void measure(const char* name, const std::function<void()>& f, int perRunCount = 1) {
    QElapsedTimer timer;
    timer.start();
    f();
    const double cold = timer.nsecsElapsed() / 1e6;
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        timer.restart();
        f();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-42s cold %8.3f ms   median %8.3f ms   best %8.3f ms", name, cold,
                ms[ms.size() / 2], ms.front());
    if (perRunCount > 1)
        std::printf("   (%.4f ms each of %d)", ms[ms.size() / 2] / perRunCount, perRunCount);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    QString folder = app.arguments().value(1);
    if (folder.isEmpty()) {
        folder = temp.path();
        int days = 0;
        WriteBenchDatabase(folder, &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(folder));
    }
    auto opened = RegistryStore::open(QDir(folder).filePath(QStringLiteral("wendrel.db")));
    RegistryObject = opened.store.get();
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));

    CurrentUser = 1;
    LoggedIn = true;
    ReadRegString("Creation Date", "User1", UserCreationDate);
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);

    const QStringList items = AccountPeriodItems();
    const int periods = int(AccountPeriods.size()) - 1;
    const QString first = DateToStr(AccountPeriods[1].StartDate);
    const QString last = DateToStr(AccountPeriods.last().EndDate);
    CalculateAccountTotals(first, last);
    std::printf("%d periods (%s .. %s): %d sessions, %d s online, cost %s\n", periods,
                qPrintable(first), qPrintable(last), AccountSessions, AccountTimeOnline,
                qPrintable(FormatCurrency(AccountCost)));

    measure("account-period list", [] { AccountPeriodItems(); });
    measure("totals of all periods", [&] { CalculateAccountTotals(first, last); });
    measure(
        "totals of each period",
        [&] {
            for (int k = 1; k < AccountPeriods.size(); ++k)
                CalculateAccountTotals(DateToStr(AccountPeriods[k].StartDate),
                                       DateToStr(AccountPeriods[k].EndDate));
        },
        periods);
    measure("current period's totals",
            [] { CalculateAccountTotals(AccountStartDate, AccountEndDate); });
    measure("today's totals", [] { CalculateDailyTotals(); });

    RegistryObject = nullptr;
    return 0;
}
