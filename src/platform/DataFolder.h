#pragma once
// The data folder: the database, the backup file, preset files, sounds and
// help. $WENDREL_HOME when set, else $XDG_DATA_HOME/Wendrel
// (~/.local/share/Wendrel). It stands for the program's folder.

#include <QString>

namespace DataFolder {
// The folder, without a trailing separator; created when missing, for its
// owner alone (0700), and narrowed to that when found wider.
QString path();
// Makes a relative $WENDREL_HOME (or $XDG_DATA_HOME, where the folder comes
// from it) absolute in this process's environment, against the working
// folder now. Called once at start: a program started later in another
// folder (the registry tool is started in the data folder) then finds the
// same folder.
void settleInEnvironment();
// The database file in it.
QString databaseFile();
// Copies every file of the Qt resource folder ":/seed" that the data folder
// lacks (shipped preset files and sounds); existing files are kept.
void seed();
} // namespace DataFolder
