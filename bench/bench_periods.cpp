// bench_periods [data folder] [--runs N]: the account-period list and the
// period totals on a copy of the benchmark database (the folder itself is
// never written). Each is timed on its first call in a fresh process, cold:
// a child process of its own drops the file's pages from the page cache,
// opens the database as the program opens it at log-on and makes the call,
// the first thing it does. That is done N times for the median and spread
// of the first calls; the calls the child makes again after it, warm (from
// the program's caches where it has them), give their own median and spread
// with no bar.
//
// The totals of all periods are held against plain SQLite stepping the same
// rows (every day's session count, times online and costs) in one prepared
// statement on the same file, also in a fresh process and cold, the two in
// turns: the line "totals of all periods first (fresh process, from the
// disk) / plain SQLite" is the median of the ratios of each pair, with their
// spread (bar 1.5).
//
// Prints "measure, bar, figure" lines; the bar of the list's and the totals
// of all periods' first calls is 50 ms, the others are shown without one.
// The folder may also come from $WENDREL_BENCH_DATA; without either the
// database is generated in a temporary folder first (see
// wendrel-bench-gendb).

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
    return MsSince(timer);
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

constexpr int WarmCalls = 3; // the calls again after a first one, in each child

const char* const Measures[] = {"list", "all", "each", "current", "today"};

// The child: the file made cold, then one measure's first call, the first
// thing the process does with the database, and its warm calls. "plain"
// steps the rows with plain SQLite instead, once. First and Last bound the
// periods; Sessions is what the totals count, for plain SQLite's check.
int child(const QStringList& args) {
    const QString measure = args.value(2);
    const QString path = args.value(3);
    const QString first = args.value(4);
    const QString last = args.value(5);
    const qint64 sessions = args.value(6).toLongLong();
    makeCold(path);
    if (measure == QLatin1String("plain")) {
        PlainTotals plainTotals(path, ProductPath(SessionDayKey(1, QString())));
        if (!plainTotals.ready())
            return 1;
        const double ms = msOf([&] { plainTotals.step(); });
        if (plainTotals.sessions != sessions)
            std::fprintf(stderr, "Warning: plain SQLite read %lld sessions, the totals %lld\n",
                         plainTotals.sessions, sessions);
        ReportToParent("first", {ms});
        return 0;
    }
    std::unique_ptr<RegistryStore> store = openDatabase(path);
    if (!store) {
        std::fprintf(stderr, "Cannot open %s\n", qPrintable(path));
        return 1;
    }
    std::function<void()> call;
    if (measure == QLatin1String("list")) {
        call = [] { AccountPeriodItems(); };
    } else if (measure == QLatin1String("all")) {
        call = [&] { CalculateAccountTotals(first, last); };
    } else if (measure == QLatin1String("each")) {
        // The periods listed first, untimed, as the program lists them before
        // it totals them.
        AccountPeriodItems();
        call = [] {
            for (int k = 1; k < AccountPeriods.size(); ++k)
                CalculateAccountTotals(DateToStr(AccountPeriods[k].StartDate),
                                       DateToStr(AccountPeriods[k].EndDate));
        };
    } else if (measure == QLatin1String("current")) {
        call = [] { CalculateAccountTotals(AccountStartDate, AccountEndDate); };
    } else if (measure == QLatin1String("today")) {
        call = [] { CalculateDailyTotals(); };
    } else {
        std::fprintf(stderr, "No measure %s\n", qPrintable(measure));
        return 2;
    }
    ReportToParent("first", {msOf(call)});
    std::vector<double> warm;
    for (int i = 0; i < WarmCalls; ++i)
        warm.push_back(msOf(call));
    ReportToParent("warm", warm);
    RegistryObject = nullptr;
    return 0;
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

struct Figures {
    std::vector<double> first; // the first calls, each in a fresh process, cold
    std::vector<double> warm;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return child(args);
    QString folder = qEnvironmentVariable("WENDREL_BENCH_DATA");
    int runs = 15;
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

    // One measure in a fresh process; false when the child failed.
    const auto fresh = [&](const char* measure, Figures& into) {
        const auto values = RunFreshChild({measure, path, first, last, QString::number(sessions)},
                                          QStringLiteral("offscreen"));
        if (values.contains("error"))
            return false;
        for (const auto& [key, to] : {std::pair{"first", &into.first}, {"warm", &into.warm}}) {
            const std::vector<double> more = ChildFigures(values, key);
            to->insert(to->end(), more.begin(), more.end());
        }
        return true;
    };
    Figures figures[std::size(Measures)];
    Figures& all = figures[1];
    Figures plain;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        // The totals of all periods and plain SQLite in turns, each pair
        // apart from the others.
        const bool paired = i % 2 == 0 ? fresh("all", all) && fresh("plain", plain)
                                       : fresh("plain", plain) && fresh("all", all);
        if (!paired || all.first.empty() || plain.first.empty())
            return 1;
        ratios.push_back(all.first.back() / plain.first.back());
        for (size_t m = 0; m < std::size(Measures); ++m)
            if (m != 1 && !fresh(Measures[m], figures[m]))
                return 1;
    }
    const char* names[] = {"account-period list", "totals of all periods", "totals of each period",
                           "current period totals", "today's totals"};
    const QString ms = QStringLiteral("ms");
    for (size_t m = 0; m < std::size(Measures); ++m) {
        const QString name = QLatin1String(names[m]);
        printFigures(name + QStringLiteral(" first (fresh process, from the disk)"), ms,
                     m <= 1 ? BarMs : 0, figures[m].first);
        printFigures(name + QStringLiteral(" again, warm"), ms, 0, figures[m].warm);
        if (m == 1) {
            printFigures(QStringLiteral("plain SQLite, the same rows, first (fresh process, "
                                        "from the disk)"),
                         ms, 0, plain.first);
            printFigures(QStringLiteral("totals of all periods first (fresh process, from the "
                                        "disk) / plain SQLite"),
                         QString(), BarRatio, ratios);
        }
    }
    return 0;
}
