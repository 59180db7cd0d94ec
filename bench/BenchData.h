#pragma once
// The benchmark database: one monthly user, created some years before today
// (ten unless told), with three priced sessions on every day since.

#include <QString>

// Writes the database into DataFolder ("wendrel.db"), replacing nothing:
// false when one is there already. Days: the number of days written.
bool WriteBenchDatabase(const QString& DataFolder, int* Days = nullptr, int Years = 10);

// Gives user 1 one zone over the whole day on every day type (0.0125 a
// minute, 0.10 minimum charge), so a session never closes for lack of one.
// Writes through the open RegistryObject.
void WriteAllDayTariff();
