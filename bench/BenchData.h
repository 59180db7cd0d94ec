#pragma once
// The benchmark database: one monthly user, created some years before today
// (ten unless told), with three priced sessions on every day since.

#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Writes the database into DataFolder ("wendrel.db"), replacing nothing:
// false when one is there already. Days: the number of days written.
bool WriteBenchDatabase(const QString& DataFolder, int* Days = nullptr, int Years = 10);

// Gives user 1 one zone over the whole day on every day type (0.0125 a
// minute, 0.10 minimum charge), so a session never closes for lack of one.
// Writes through the open RegistryObject.
void WriteAllDayTariff();

// Milliseconds since Timer was started.
double MsSince(const QElapsedTimer& Timer);

// Counts the paints of the widgets it is installed on as an event filter.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(Watched, Event);
    }
};

// Benchmarks of windows run on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise; called before the application is made.
void DefaultToOffscreen();

// A timing benchmark's run, given [data folder] [--runs N]: the benchmark
// database opened and installed as RegistryObject with its formats while it
// lives. With no folder, one is generated in a temporary folder; with
// CopyFirst the given one is copied there and the copy opened, so the given
// one is never changed. When there is none to open, the reason is printed
// and opened() is false.
class BenchRun {
public:
    BenchRun(const QStringList& Arguments, int DefaultRuns, bool CopyFirst);
    ~BenchRun();
    BenchRun(const BenchRun&) = delete;
    BenchRun& operator=(const BenchRun&) = delete;

    bool opened() const { return m_store != nullptr; }

    int runs = 0;
    QString folder; // the database's folder, the temporary one when generated

private:
    QTemporaryDir m_temp; // declared first: removed after the store closes
    std::unique_ptr<RegistryStore> m_store;
};

// The benchmark user logged in on its current account period.
void LogInBenchUser();

// Prints the median of Runs and their spread as "measure, bar, figure"
// lines ("<Measure> ms", "<Measure> spread ms"), to Decimals places; a Bar
// of 0 or less prints as none ("-").
void PrintRuns(const QByteArray& Measure, double Bar, std::vector<double> Runs, int Decimals);

// First calls in fresh processes. A process that has done anything before
// the measured call holds its classes, fonts and the program's caches
// warm, so a first call is measured as the first thing a child does: the
// benchmark runs itself again as "--child NAME ...", and the child prints
// its figures as "key=value" lines for the parent.

// A parent's command line: [folder] [--runs N] [-platform offscreen|xcb].
struct BenchArguments {
    QString folder; // the database's folder; empty for a generated one
    int runs = 9;
    QString platform; // ChosenPlatform of BenchProcess.h; empty when unusable
};
// Arguments as QCoreApplication::arguments() gives them; why the platform
// can't be used goes to standard error.
BenchArguments ReadBenchArguments(QStringList Arguments);

// A copy of the benchmark database for children to open one after another:
// the wendrel.db of Folder copied (generated, ten years, when Folder is
// empty), opened and closed once, so each child's opening finds it as the
// program's start after an orderly end does (no whole-file check), with its
// pages in the page cache as a running program's file has them.
class BenchCopy {
public:
    explicit BenchCopy(const QString& Folder);
    bool ready() const { return m_ready; }
    QString folder() const { return m_temp.path(); }
    QString file() const;

private:
    QTemporaryDir m_temp;
    bool m_ready = false;
};

// The main of a benchmark that runs itself again for each first call:
// "--child ..." goes to Child; otherwise the arguments are read and the
// database copied, and Parent measures. 2 for a bad platform, 1 for no
// database.
int BenchMain(int argc, char** argv, int (*Child)(int, char**),
              int (*Parent)(const BenchArguments&, const BenchCopy&));

// In the parent: this program run again with "--child" and Arguments, its
// windows on Platform; waits at most TimeoutMs. Returns the child's
// "key=value" lines; on a failure "error" says why. The child's error
// output goes to this program's.
QMap<QString, QString> RunFreshChild(const QStringList& Arguments, const QString& Platform,
                                     int TimeoutMs = 60000);
// The numbers of a child's value (a list separated by spaces).
std::vector<double> ChildFigures(const QMap<QString, QString>& Values, const QString& Key);

// In a child: one "key=value" line, the values separated by spaces.
void ReportToParent(const char* Key, const std::vector<double>& Values);

// The file (and its journal's files) written out, so that no write-back
// slows a timed read; with Drop also dropped from the page cache, so that
// the next read of it comes from the disk. False when that failed.
bool WriteOutFile(const QString& Path, bool Drop);
