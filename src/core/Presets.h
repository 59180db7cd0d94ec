#pragma once
// Time-zone preset files: a whole tariff (the zones of the eight day types
// and the public holidays) kept as "<name>.tzp" in the program's folder, in
// the INI format the save dialog writes. Loading replaces the tariff in one
// transaction, or changes nothing and tells the user why. Which files are
// presets, and how large one may be, is decided once in PresetFile.h.

#include <QList>
#include <QString>
#include <QStringList>

// Names (file names without ".tzp") of the preset files in AppDirectory:
// regular files, links followed, whose names IsPresetFileName takes; each
// name once, sorted without regard to case.
QStringList ListTimeZonePresets();
// Loads AppDirectory + FileName ("<name>.tzp", the extension in any case)
// into each of Users and makes <name> their preset name (and, for the
// logged-in user, the name shown). Holidays that are no dates in this
// machine's form are left out, and the user is told how many. False, after
// telling the user why, when nothing was changed.
bool LoadTimeZonePresets(const QString& FileName, const QList<int>& Users);
bool LoadTimeZonePresets(const QString& FileName, int UserNumber);
// Writes user CurrentUser's tariff to the preset file of PresetName, key by
// key into an existing file, and makes it the user's preset name. False (and
// nothing written) for an empty or refused name or a failure, which is
// reported.
bool SaveTimeZonePresets(const QString& PresetName);
// Deletes the preset file of Name. A refused name, a file that is not a
// regular file or one that cannot be deleted is reported, and the result is
// false.
bool DeleteTimeZonePreset(const QString& Name);
