// bench_periods [data folder] [--runs N]: the account-period list and the
// period totals on a copy of the benchmark database (the folder itself is
// never written). Each is timed on its first call cold: the file's pages
// dropped from the page cache, the database opened afresh as the program
// opens it at log-on, then the call. That is done N times for the median and
// spread of the first calls; the warm calls that follow each first one give
// their own median and spread.
//
// The totals of all periods are held against plain SQLite stepping the same
// rows (every day's session count, times online and costs) in one prepared
// statement on the same file, also cold, the two interleaved: the line
// "totals of all periods first (cold) / plain SQLite" is the median of the
// ratios of each pair, with their spread (bar 1.5).
//
// Prints "measure, bar, figure" lines; the bar of the list and of the totals
// of all periods is 50 ms, the others are shown without one. The folder may
// also come from $WENDREL_BENCH_DATA; without either the database is
// generated in a temporary folder first (see wendrel-bench-gendb).

#include "BenchData.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Totals.h"
#include "platform/Locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double BarMs = 50;
constexpr double BarRatio = 1.5;

// Drops the file's pages, and its journal's, from the page cache, so that
// the next read comes from the disk. Written pages are synced first: the
// kernel drops clean pages only.
void dropPages(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray file = QFile::encodeName(path) + suffix;
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The share of the file's pages in the page cache, 0 to 1; -1 when unknown.
double residentShare(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    double share = -1;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> in((size + size_t(page) - 1) / size_t(page));
            if (::mincore(map, size, in.data()) == 0)
                share = double(std::count_if(in.begin(), in.end(),
                                             [](unsigned char c) { return c & 1; })) /
                        double(in.size());
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return share;
}

// Drops the pages and says so when they stayed: a figure taken on a warm
// file would pass for a cold one.
void makeCold(const QString& path) {
    dropPages(path);
    const double share = residentShare(path);
    if (share > 0.05)
        std::fprintf(stderr, "Warning: %.0f%% of %s stayed in the page cache\n", share * 100,
                     qPrintable(path));
}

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
    return double(timer.nsecsElapsed()) / 1e6;
}

// The rows the totals add up, as plain SQLite steps them at its best: the
// values of the day keys under the user's session records, in one range of
// the values' key, those holding a count, a time online or a cost picked by
// name and added up. One statement on a connection of the program's kind
// (no mutex); the key of the session records is found by its path inside
// it, so the whole read is in the figure.
class PlainTotals {
public:
    PlainTotals(const QString& path, const QString& dayKeyParent) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return;
        QByteArray parent = "0";
        for (const QString& name : splitRegPath(dayKeyParent))
            parent = "(SELECT id FROM keys WHERE parent = " + parent + " AND name_fold = '" +
                     name.toLower().toUtf8() + "')";
        const QByteArray sql = "SELECT name_fold, data FROM vals WHERE key_id BETWEEN (SELECT "
                               "min(id) FROM keys WHERE parent = " +
                               parent + ") AND (SELECT max(id) FROM keys WHERE parent = " + parent +
                               ")";
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "Plain SQLite: %s\n", sqlite3_errmsg(m_db));
    }
    ~PlainTotals() {
        sqlite3_finalize(m_st);
        sqlite3_close(m_db);
    }
    PlainTotals(const PlainTotals&) = delete;
    PlainTotals& operator=(const PlainTotals&) = delete;

    bool ready() const { return m_st != nullptr; }

    // Steps every row, adding up what it holds.
    void step() {
        sessions = 0;
        seconds = 0;
        cost = 0;
        while (sqlite3_step(m_st) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(m_st, 0));
            const int size = sqlite3_column_bytes(m_st, 0);
            const QByteArrayView text(name, size);
            if (text == "numberofsessions")
                sessions += sqlite3_column_int64(m_st, 1);
            else if (text.endsWith("-time online"))
                seconds += sqlite3_column_int64(m_st, 1);
            else if (text.endsWith("-cost"))
                cost += sqlite3_column_double(m_st, 1);
        }
        sqlite3_reset(m_st);
    }

    qint64 sessions = 0;
    qint64 seconds = 0;
    double cost = 0;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

struct Figures {
    std::vector<double> first; // cold first calls
    std::vector<double> warm;
};

// One cold first call on a freshly opened database, then the warm repeats.
bool timeOnce(const QString& path, int warmRuns, const std::function<void()>& f, Figures& figures) {
    makeCold(path);
    std::unique_ptr<RegistryStore> store = openDatabase(path);
    if (!store) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(path));
        return false;
    }
    figures.first.push_back(msOf(f));
    for (int i = 0; i < warmRuns; ++i)
        figures.warm.push_back(msOf(f));
    RegistryObject = nullptr;
    return true;
}

// Prints the median of Values and their spread: "<measure> <unit>" and
// "<measure> spread <unit>" (no unit when it is empty).
void printFigures(const QString& measure, const QString& unit, double bar,
                  std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const QString barText = bar > 0 ? QString::number(bar) : QStringLiteral("-");
    const int decimals = bar > 0 && bar < 10 ? 2 : 1;
    const QString tail = unit.isEmpty() ? QString() : u' ' + unit;
    std::printf("%s%s, %s, %.*f\n", qPrintable(measure), qPrintable(tail), qPrintable(barText),
                decimals, values[values.size() / 2]);
    std::printf("%s spread%s, %s, %.*f .. %.*f\n", qPrintable(measure), qPrintable(tail),
                qPrintable(barText), decimals, values.front(), decimals, values.back());
}

void printMeasure(const char* name, double bar, const Figures& figures) {
    const QString ms = QStringLiteral("ms");
    printFigures(QLatin1String(name) + QStringLiteral(" first (cold)"), ms, bar, figures.first);
    printFigures(QLatin1String(name), ms, bar, figures.warm);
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
    const QString path = temp.filePath(QStringLiteral("wendrel.db"));
    if (folder.isEmpty()) {
        int days = 0;
        WriteBenchDatabase(temp.path(), &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(temp.path()));
    } else if (!QFile::copy(QDir(folder).filePath(QStringLiteral("wendrel.db")), path)) {
        std::fprintf(stderr, "No wendrel.db in %s\n", qPrintable(folder));
        return 1;
    }

    // The periods' bounds, read once on an opening of their own. Its close
    // leaves the mark of an orderly end, so the timed openings skip the
    // whole file's check, as the program's start after an orderly end does.
    QString first, last;
    qint64 sessions = 0;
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
        sessions = AccountSessions;
        std::printf("%d periods (%s .. %s): %d sessions, %d s online, cost %s\n",
                    int(AccountPeriods.size()) - 1, qPrintable(first), qPrintable(last),
                    AccountSessions, AccountTimeOnline, qPrintable(FormatCurrency(AccountCost)));
        RegistryObject = nullptr;
    }
    const QString dayKeyParent = ProductPath(SessionDayKey(1, QString()));

    const auto periodList = [] { AccountPeriodItems(); };
    const auto allPeriods = [&] { CalculateAccountTotals(first, last); };
    const auto eachPeriod = [] {
        for (int k = 1; k < AccountPeriods.size(); ++k)
            CalculateAccountTotals(DateToStr(AccountPeriods[k].StartDate),
                                   DateToStr(AccountPeriods[k].EndDate));
    };
    const auto currentPeriod = [] { CalculateAccountTotals(AccountStartDate, AccountEndDate); };
    const auto todaysTotals = [] { CalculateDailyTotals(); };

    Figures list, all, each, current, today;
    std::vector<double> plain, ratios;
    for (int i = 0; i < runs; ++i) {
        // The totals of all periods and plain SQLite, in turns first.
        double program = 0, floor = 0;
        const auto timePlain = [&] {
            makeCold(path);
            PlainTotals plainTotals(path, dayKeyParent);
            if (!plainTotals.ready())
                return false;
            floor = msOf([&] { plainTotals.step(); });
            if (plainTotals.sessions != sessions)
                std::fprintf(stderr, "Warning: plain SQLite read %lld sessions, the totals %lld\n",
                             plainTotals.sessions, sessions);
            return true;
        };
        const auto timeProgram = [&] {
            if (!timeOnce(path, 1, allPeriods, all))
                return false;
            program = all.first.back();
            return true;
        };
        const bool paired =
            i % 2 == 0 ? timeProgram() && timePlain() : timePlain() && timeProgram();
        if (!paired)
            return 1;
        plain.push_back(floor);
        ratios.push_back(program / floor);

        const bool ok =
            timeOnce(path, 1, periodList, list) && timeOnce(path, 1, eachPeriod, each) &&
            timeOnce(path, 1, currentPeriod, current) && timeOnce(path, 1, todaysTotals, today);
        if (!ok)
            return 1;
    }
    printMeasure("account-period list", BarMs, list);
    printMeasure("totals of all periods", BarMs, all);
    printFigures(QStringLiteral("plain SQLite, the same rows, first (cold)"), QStringLiteral("ms"),
                 0, plain);
    printFigures(QStringLiteral("totals of all periods first (cold) / plain SQLite"), QString(),
                 BarRatio, ratios);
    printMeasure("totals of each period", 0, each);
    printMeasure("current period totals", 0, current);
    printMeasure("today's totals", 0, today);
    return 0;
}
