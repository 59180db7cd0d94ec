#pragma once
// The files that belong to the database: wendrel.db, its -wal and -shm,
// and wendrel.lock and wendrel-regedit.lock beside it. Nothing the program
// writes or opens itself (an export, a sound, a program it starts) may be
// one of them: a file written over the database replaces it while SQLite
// writes on into the deleted one, and any open and close of it in this
// process drops the locks SQLite holds.

#include <QString>

namespace StoreFiles {

// Whether FileName is, or would be once made, one of the own files of the
// database DatabaseFile. Known by identity (device and inode, links
// followed), so a hard link or a symbolic link to one counts; a name that
// does not exist yet counts when it would be made as one of them (the same
// folder and name, a dangling link to one). Nothing is opened to decide.
bool isStoreFile(const QString& FileName, const QString& DatabaseFile);
// The same for the data folder's database.
bool isStoreFile(const QString& FileName);

// The words the refusal of such a choice says.
QString refusalText(const QString& FileName);

// Where a choice is made with a window open: refuses FileName with a message
// when it is one of the data folder's store files. True when refused.
bool refuseStoreFile(const QString& FileName);

} // namespace StoreFiles
