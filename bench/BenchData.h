#pragma once
// The benchmark database: one monthly user, created some years before today
// (ten unless told), with three priced sessions on every day since.

#include "platform/RegistryStore.h"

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
// lines ("<Measure> ms", "<Measure> spread ms"), to Decimals places.
void PrintRuns(const char* Measure, double Bar, std::vector<double> Runs, int Decimals);
