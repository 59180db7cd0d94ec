#pragma once
// Time-zone preset files: a whole tariff (the zones of the eight day types
// and the public holidays) kept as "<name>.tzp" in the program's folder, in
// the INI format the save dialog writes. Loading replaces the logged-in
// user's tariff in one transaction, or changes nothing and tells the user
// why.

#include <QString>
#include <QStringList>

// Holds no path separator and no "..", so it names a file in AppDirectory.
bool IsValidPresetName(const QString& Name);
// Names (file names without ".tzp") of the regular preset files in
// AppDirectory, sorted without regard to case.
QStringList ListTimeZonePresets();
// Loads AppDirectory + FileName ("<name>.tzp") into user UserNumber and
// makes <name> the user's preset name (and, for the logged-in user, the
// name shown). False when nothing was changed.
bool LoadTimeZonePresets(const QString& FileName, int UserNumber);
// Writes user CurrentUser's tariff to AppDirectory + PresetName + ".tzp",
// key by key into an existing file, and makes it the user's preset name.
// False (and nothing written) for an empty or refused name or a failure,
// which is reported.
bool SaveTimeZonePresets(const QString& PresetName);
// Deletes the preset file AppDirectory + Name + ".tzp". A refused name, a
// file that is not a regular file or one that cannot be deleted is
// reported, and the result is false.
bool DeleteTimeZonePreset(const QString& Name);
