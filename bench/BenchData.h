#pragma once
// The benchmark database: one monthly user, created ten years before today,
// with three priced sessions on every day since.

#include <QString>

// Writes the database into DataFolder ("wendrel.db"), replacing nothing:
// false when one is there already. Days: the number of days written.
bool WriteBenchDatabase(const QString& DataFolder, int* Days = nullptr);
