/*
 * Builds the benchmark database and holds the helpers that the timing and first-call benchmarks
 * share. WriteBenchDatabase fills a fresh wendrel.db inside one transaction. BenchRun and
 * BenchCopy either generate that database in a temporary folder or copy a given one, then open it
 * through RegistryStore and install it as the global RegistryObject with its formats. BenchMain,
 * RunFreshChild and ChildFigures run this same program again as "--child", and the child answers
 * with ReportToParent lines. RegistryObject is shared state: WriteBenchDatabase and BenchCopy
 * clear it before returning, while BenchRun holds it until its destructor.
 */
#include "BenchData.h"

#include "BenchProcess.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool WriteBenchDatabase(const QString& DataFolder, int* Days, int Years) {
    const QString path = QDir(DataFolder).filePath(QStringLiteral("wendrel.db"));
    // Refuses an existing file, so generated rows never mix with a database that is already there.
    if (QFileInfo::exists(path))
        return false;
    // Creates the folder and any missing parents before the store opens a file in it.
    QDir().mkpath(DataFolder);
    auto store = RegistryStore::open(path).store;
    // Formats are set up first, ahead of the first DateToStr below.
    setFmt(FormatSettings::loadOrCreate(*store));
    // The Write* calls take no store, so they go through this global. It points into the local
    // store only until the end of the function.
    RegistryObject = store.get();

    const QDate today = TheClock().Today();
    // With the default Years of 10, the loop below writes every day from creation to today, both
    // included: some 3650 days.
    const QDate creation = today.addYears(-Years);
    int days = 0;
    {
        // All writes go into one transaction, which is committed at the end of the block.
        RegistryStore::Transaction t(*store);
        WriteRegInteger("NumberOfUsers", "General", 1);
        WriteRegString("Login Name", "User1", "bench");
        WriteRegString("Real Name", "User1", "Bench User");
        WriteRegString("Password", "User1", QString());
        WriteRegString("Account Type", "User1", "Monthly");
        WriteRegString("Bill Date", "User1", "15");
        WriteRegString("Creation Date", "User1", DateToStr(creation));
        WriteRegInteger("Restrictions", "User1", 0);
        WriteRegInteger("NumberOfTimeZones", "User1", 0);
        WriteRegInteger("NumberOfAlarms", "User1", 0);
        WriteRegInteger("NumberOfPrograms", "User1", 0);

        // Morning, afternoon and evening sessions of varying length.
        const QTime starts[3] = {QTime(8, 5, 10), QTime(13, 30, 0), QTime(20, 45, 30)};
        // The day and days advance together, so days indexes the day from 0 inside the loop and
        // equals the number of days written after it.
        for (QDate day = creation; day <= today; day = day.addDays(1), ++days) {
            const QString dateText = DateToStr(day);
            const QString key = QStringLiteral("User1\\Session Info\\") + dateText;
            WriteRegInteger("NumberOfSessions", key, 3);
            for (int k = 1; k <= 3; ++k) {
                // The result ranges from 300 to 3899 s. For example, day 0 with k=1 gives 300 +
                // 911 % 3600 = 1211 s, and day 1 with k=1 gives 300 + 948 = 1248 s. Even the
                // evening session, 20:45:30 plus at most 3899 s, ends by 21:50:29, so a session
                // never crosses midnight and its end date is its own day.
                const int seconds = 300 + (days * 37 + k * 911) % 3600;
                const QTime start = starts[k - 1];
                WriteToDataFile(1, dateText, k, TimeToStr(start), sfStartTime);
                WriteToDataFile(1, dateText, k, TimeToStr(start.addSecs(seconds)), sfEndTime);
                WriteToDataFile(1, dateText, k, dateText, sfEndDate);
                WriteToDataFile(1, dateText, k, QString::number(seconds), sfTimeOnline);
                // The cost is minutes times 0.0125 to four places, the same rate as
                // WriteAllDayTariff. For example, 1211 s gives 20.1833 min and a cost of 0.2523.
                WriteToDataFile(1, dateText, k, FormatFixed(seconds / 60.0 * 0.0125, 4), sfCost);
            }
        }
        t.commit();
    }
    // The store is destroyed when the function returns, so the global must not keep pointing at
    // it.
    RegistryObject = nullptr;
    if (Days)
        *Days = days;
    return true;
}

void WriteAllDayTariff() {
    // The loop starts at index 1, so the name at index 0 gets no zone.
    for (int day = 1; day < DayTypeNames.size(); ++day) {
        WriteTimeZoneCount(1, day, 1);
        WriteTimeZone(1, day, 1, {0, 0, "0.0125", "0.1", 0});
    }
}

void DefaultToOffscreen() {
    // An empty or unset variable counts as unset, while any platform chosen by name is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

BenchRun::BenchRun(const QStringList& Arguments, int DefaultRuns, bool CopyFirst)
    : runs(DefaultRuns) {
    // Index 0 is the program name. A non-numeric run count reads as 0 and is raised to 1. Any
    // other argument becomes the folder, and the last one wins.
    for (int i = 1; i < Arguments.size(); ++i) {
        if (Arguments[i] == QStringLiteral("--runs") && i + 1 < Arguments.size())
            runs = std::max(1, Arguments[++i].toInt());
        else
            folder = Arguments[i];
    }
    const QString name = QStringLiteral("wendrel.db");
    // The generated database goes into m_temp, so it is removed together with that folder.
    if (folder.isEmpty()) {
        folder = m_temp.path();
        int days = 0;
        WriteBenchDatabase(folder, &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(folder));
    } else if (CopyFirst) {
        if (!QFile::copy(QDir(folder).filePath(name), m_temp.filePath(name))) {
            std::fprintf(stderr, "No wendrel.db in %s\n", qPrintable(folder));
            // m_store stays null here, so opened() is false.
            return;
        }
        folder = m_temp.path();
    }
    // Without CopyFirst, the given folder's own file is opened.
    const QString path = QDir(folder).filePath(name);
    auto opened = RegistryStore::open(path);
    if (!opened.store) {
        std::fprintf(stderr, "Cannot open the database %s\n", qPrintable(path));
        return;
    }
    m_store = std::move(opened.store);
    RegistryObject = m_store.get();
    // The store belongs to m_store, and RegistryObject points at it until the destructor runs.
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));
}

BenchRun::~BenchRun() {
    // The global is cleared only while it still points at this run's store, so a store installed
    // meanwhile by other code is left in place.
    if (m_store && RegistryObject == m_store.get())
        RegistryObject = nullptr;
}

void LogInBenchUser() {
    CurrentUser = 1;
    LoggedIn = true;
    LoginName = QStringLiteral("bench");
    // The creation date is read first; the start date is then computed, and the end date is
    // computed from the start date.
    ReadRegString("Creation Date", "User1", UserCreationDate);
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
}

void PrintRuns(const QByteArray& Measure, double Bar, std::vector<double> Runs, int Decimals) {
    // Runs is taken by value, so sorting leaves the caller's vector as it was. With an even count
    // the upper middle is taken, for example 3 of {1, 2, 3, 4}.
    std::sort(Runs.begin(), Runs.end());
    const double median = Runs.empty() ? 0 : Runs[Runs.size() / 2];
    // The bar is printed with no decimals.
    const QByteArray bar = Bar > 0 ? QByteArray::number(Bar, 'f', 0) : QByteArray("-");
    std::printf("%s ms, %s, %.*f\n", Measure.constData(), bar.constData(), Decimals, median);
    if (!Runs.empty())
        std::printf("%s spread ms, %s, %.*f .. %.*f\n", Measure.constData(), bar.constData(),
                    Decimals, Runs.front(), Decimals, Runs.back());
}

double MsSince(const QElapsedTimer& Timer) {
    // Converts nanoseconds to milliseconds, for example 2,500,000 ns to 2.5 ms.
    return double(Timer.nsecsElapsed()) / 1e6;
}

BenchArguments ReadBenchArguments(QStringList Arguments) {
    // Drops the program name.
    Arguments.removeFirst();
    BenchArguments read;
    QString error;
    // The platform is chosen while "-platform" is still among the arguments.
    read.platform = ChosenPlatform(Arguments, &error);
    if (read.platform.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    if (const qsizetype at = Arguments.indexOf(QStringLiteral("-platform")); at >= 0)
        Arguments.remove(at, std::min<qsizetype>(2, Arguments.size() - at));
    for (qsizetype i = 0; i < Arguments.size(); ++i) {
        if (Arguments[i] == QLatin1String("--runs"))
            read.runs = std::max(1, Arguments.value(++i).toInt());
        else
            read.folder = Arguments[i];
    }
    return read;
}

BenchCopy::BenchCopy(const QString& Folder) {
    const QString path = file();
    if (Folder.isEmpty()) {
        int days = 0;
        // Generated straight into m_temp, so path already names the new file.
        WriteBenchDatabase(m_temp.path(), &days);
        std::printf("Generated %d days in %s\n", days, qPrintable(m_temp.path()));
    } else if (!QFile::copy(QDir(Folder).filePath(QStringLiteral("wendrel.db")), path)) {
        std::fprintf(stderr, "No wendrel.db in %s\n", qPrintable(Folder));
        return;
    }
    auto opened = RegistryStore::open(path);
    if (!opened.store) {
        std::fprintf(stderr, "Cannot open the database %s\n", qPrintable(path));
        return;
    }
    // Its formats written now, so no child's opening writes them.
    RegistryObject = opened.store.get();
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));
    // The store is closed before the flush, so all that it wrote reaches the file first.
    RegistryObject = nullptr;
    opened.store.reset();
    // Pages are synced but kept in the page cache (Drop is false). m_ready is true only when this
    // succeeds; the early returns above leave it false.
    m_ready = WriteOutFile(path, false);
}

QString BenchCopy::file() const {
    return m_temp.filePath(QStringLiteral("wendrel.db"));
}

int BenchMain(int argc, char** argv, int (*Child)(int, char**),
              int (*Parent)(const BenchArguments&, const BenchCopy&)) {
    // This is checked before any QCoreApplication is made, so the child starts from the raw argv
    // and builds everything itself.
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0)
        return Child(argc, argv);
    QCoreApplication app(argc, argv);
    const BenchArguments given = ReadBenchArguments(app.arguments());
    if (given.platform.isEmpty())
        return 2;
    // One copy is made and handed to Parent for every child it runs.
    const BenchCopy copy(given.folder);
    if (!copy.ready())
        return 1;
    return Parent(given, copy);
}

QMap<QString, QString> RunFreshChild(const QStringList& Arguments, const QString& Platform,
                                     int TimeoutMs) {
    // The child inherits this environment, with only the platform replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), Platform);
    // "--child" comes first, so the child's BenchMain hands the run to Child.
    QMap<QString, QString> values = RunChild(QCoreApplication::applicationFilePath(),
                                             QStringList{"--child"} + Arguments, env, TimeoutMs);
    // Its warnings are the run's own.
    std::fputs(qPrintable(values.take(QStringLiteral("stderr"))), stderr);
    if (values.contains("error"))
        std::fprintf(stderr, "--child %s: %s\n", qPrintable(Arguments.join(' ')),
                     qPrintable(values["error"]));
    return values;
}

std::vector<double> ChildFigures(const QMap<QString, QString>& Values, const QString& Key) {
    std::vector<double> figures;
    // A missing key gives an empty list, and a token that is not a number reads as 0.
    for (const QString& text : Values.value(Key).split(' ', Qt::SkipEmptyParts))
        figures.push_back(text.toDouble());
    return figures;
}

void ReportToParent(const char* Key, const std::vector<double>& Values) {
    std::printf("%s=", Key);
    for (size_t i = 0; i < Values.size(); ++i)
        std::printf(i ? " %.4f" : "%.4f", Values[i]);
    std::printf("\n");
    // The flush puts the line out at once, so the parent can read it even if the child is killed
    // afterwards.
    std::fflush(stdout);
}

bool WriteOutFile(const QString& Path, bool Drop) {
    bool done = true;
    // The main file plus the journal's two files, named by their suffixes.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray file = QFile::encodeName(Path) + suffix;
        // Read-only access is enough for fdatasync and posix_fadvise. O_CLOEXEC keeps the
        // descriptor out of started children.
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (*suffix == '\0') // the journal's files need not be there
                done = false;
            continue;
        }
        // Each call is made even after an earlier failure, because done comes last in the &&. Once
        // false, done stays false.
        done = ::fdatasync(fd) == 0 && done;
        if (Drop)
            done = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && done;
        ::close(fd);
    }
    return done;
}
