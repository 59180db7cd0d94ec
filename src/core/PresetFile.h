#pragma once
// The reader of a time-zone preset file ("<name>.tzp"): the whole tariff it
// holds, checked before anything is stored, so a file that is no preset file
// changes nothing.

#include "State.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

struct PresetZone {
    int startTime = 0;
    int endTime = 0;
    QString cost;
    QString connectionFee;
    int connectionFeeType = 0;
};

struct PresetTariff {
    QList<PresetZone> days[PublicHoliday + 1]; // index 1..8
    QStringList holidays;
};

extern const QString PresetHolidaySection;

// The tariff of the file's text, or nothing with Error set to why the file is
// no preset file (for a person to read, no final full stop).
std::optional<PresetTariff> ReadPresetFile(const IniFile& Ini, QString& Error);
