#pragma once
// The benchmark database: one monthly user, created ten years before today,
// with three priced sessions on every day since.

#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

#include <memory>

// Writes the database into DataFolder ("wendrel.db"), replacing nothing:
// false when one is there already. Days: the number of days written.
bool WriteBenchDatabase(const QString& DataFolder, int* Days = nullptr);

// Gives user 1 one zone over the whole day on every day type (0.0125 a
// minute, 0.10 minimum charge), so a session never closes for lack of one.
// Writes through the open RegistryObject.
void WriteAllDayTariff();

// What a timing benchmark is given: [data folder] [--runs N].
struct BenchOptions {
    QString folder;
    int runs = 0;
};
BenchOptions ReadBenchOptions(const QStringList& Arguments, int DefaultRuns);

// Opens the benchmark database for a run and installs it as RegistryObject
// with its formats. With no Folder, one is generated in Temp and Folder names
// it; with CopyFirst the given one is copied into Temp and the copy opened,
// so the given one is never changed. Null, with the reason printed, when
// there is none to open.
std::unique_ptr<RegistryStore> OpenBenchDatabase(QString& Folder, const QString& Temp,
                                                 bool CopyFirst);

// The benchmark user logged in on its current account period.
void LogInBenchUser();
