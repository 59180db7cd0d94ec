// bench_periods [data folder] [--runs N]: the account-period list and the
// period totals on the benchmark database. Each is timed on its first call
// after the database is opened (nothing of it read yet), then N more times
// for the median and spread of the warm calls. Prints "measure, bar, figure"
// lines; the bar of the list and of the totals of all periods is 50 ms, the
// others are shown without one. The folder may also come from
// $WENDREL_BENCH_DATA; without either the database is generated in a
// temporary folder first (see wendrel-bench-gendb).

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
#include <memory>
#include <vector>

namespace {

constexpr double BarMs = 50;

// Opens the database as the program does at log-on: the user's creation
// date and the current period are known, nothing else is read.
std::unique_ptr<RegistryStore> openDatabase(const QString& path) {
    std::unique_ptr<RegistryStore> store = RegistryStore::open(path).store;
    if (!store)
        return store;
    RegistryObject = store.get();
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));
    CurrentUser = 1;
    LoggedIn = true;
    ReadRegString("Creation Date", "User1", UserCreationDate);
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    return store;
}

double msOf(const std::function<void()>& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.nsecsElapsed() / 1e6;
}

// The first call on a freshly opened database, then the warm repeats.
bool measure(const QString& path, const char* name, double bar, int runs,
             const std::function<void()>& f) {
    std::unique_ptr<RegistryStore> store = openDatabase(path);
    if (!store) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(path));
        return false;
    }
    const double first = msOf(f);
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i)
        warm.push_back(msOf(f));
    std::sort(warm.begin(), warm.end());
    RegistryObject = nullptr;

    const QString barText = bar > 0 ? QString::number(bar) : QStringLiteral("-");
    std::printf("%s first ms, %s, %.1f\n", name, qPrintable(barText), first);
    std::printf("%s ms, %s, %.1f\n", name, qPrintable(barText), warm[warm.size() / 2]);
    std::printf("%s spread ms, %s, %.1f .. %.1f\n", name, qPrintable(barText), warm.front(),
                warm.back());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString folder = qEnvironmentVariable("WENDREL_BENCH_DATA");
    int runs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else
            folder = args[i];
    }
    QTemporaryDir temp;
    if (folder.isEmpty()) {
        folder = temp.path();
        int days = 0;
        WriteBenchDatabase(folder, &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(folder));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("wendrel.db"));

    // The periods' bounds, read once on an opening of their own.
    QString first, last;
    {
        std::unique_ptr<RegistryStore> store = openDatabase(path);
        if (!store) {
            std::fprintf(stderr, "Cannot open %s\n", qPrintable(path));
            return 1;
        }
        AccountPeriodItems();
        first = DateToStr(AccountPeriods[1].StartDate);
        last = DateToStr(AccountPeriods.last().EndDate);
        CalculateAccountTotals(first, last);
        std::printf("%d periods (%s .. %s): %d sessions, %d s online, cost %s\n",
                    int(AccountPeriods.size()) - 1, qPrintable(first), qPrintable(last),
                    AccountSessions, AccountTimeOnline, qPrintable(FormatCurrency(AccountCost)));
        RegistryObject = nullptr;
    }

    const bool ok =
        measure(path, "account-period list", BarMs, runs, [] { AccountPeriodItems(); }) &&
        measure(path, "totals of all periods", BarMs, runs,
                [&] { CalculateAccountTotals(first, last); }) &&
        measure(path, "totals of each period", 0, runs,
                [] {
                    for (int k = 1; k < AccountPeriods.size(); ++k)
                        CalculateAccountTotals(DateToStr(AccountPeriods[k].StartDate),
                                               DateToStr(AccountPeriods[k].EndDate));
                }) &&
        measure(path, "current period totals", 0, runs,
                [] { CalculateAccountTotals(AccountStartDate, AccountEndDate); }) &&
        measure(path, "today's totals", 0, runs, [] { CalculateDailyTotals(); });
    return ok ? 0 : 1;
}
