#pragma once
// The reader of a time-zone preset file ("<name>.tzp"): the whole tariff it
// holds, checked before anything is stored, so a file that is no preset file
// changes nothing. Also the rules every preset caller shares: which file
// names are presets, how large a preset may be, and how its money reads.

#include "State.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

struct PresetZone {
    int startTime = 0;
    int endTime = 0;
    QString cost; // in this machine's decimal form
    QString connectionFee;
    int connectionFeeType = 0;
};

struct PresetTariff {
    QList<PresetZone> days[PublicHoliday + 1]; // index 1..8
    QStringList holidays;                      // dates in this machine's short date form
    int holidaysLeftOut = 0;                   // dates in another form, not taken
};

// The names in a preset file, which the save writes and the loader reads.
// Each day type has a section named as its key in the database, holding its
// zone count and the five keys of each zone, numbered from 1; the holiday
// section holds its count and the holidays, numbered from 1.
extern const QString PresetHolidaySection;
extern const QString PresetZoneCountKey;
extern const QString PresetHolidayCountKey;
enum class PresetZoneField { StartTime, EndTime, Cost, ConnectionFee, ConnectionFeeType };
// "StartTime<Zone>", "EndTime<Zone>", "Cost<Zone>", ...
QString PresetZoneKey(PresetZoneField Field, int Zone);
// "Holiday<Holiday>".
QString PresetHolidayKey(int Holiday);
// ".tzp", matched without regard to case.
extern const QString PresetExtension;

// The largest preset file the save writes and the loader reads: room for
// the most zones of every day type and the most holidays.
constexpr qint64 MaxPresetFileSize = 4 * 1024 * 1024;

// Why Name (a preset name, the file name without ".tzp") can't be used, as
// a message for the user; empty when it can. A name is refused when it
// would leave the program's folder ("/", "\", "..") or make a hidden file
// (a leading ".").
QString PresetNameRefusal(const QString& Name);
// The preset name of FileName: the name before ".tzp" in any case, or
// nothing when the file name does not end so.
std::optional<QString> PresetNameOfFile(const QString& FileName);
// FileName is a preset's: "<name>.tzp" (any case) with a name that can be
// used. The list, the load, the removal and the save go by this one rule.
bool IsPresetFileName(const QString& FileName);

// A cost or fee text of a preset, written with "." or "," as its decimal
// separator (a preset carries its writer's), in this machine's form; nothing
// when it is a number under neither.
std::optional<QString> PresetMoneyText(const QString& Text);

// The tariff of the file's text, or nothing with Error set to why the file is
// no preset file (for a person to read, no final full stop).
std::optional<PresetTariff> ReadPresetFile(const IniFile& Ini, QString& Error);
