#pragma once
// Temporary files of the list exports, removed when the process ends in an
// orderly way. Only the files in TempFileList are removed: the shared
// temporary folder is never swept, so other programs' files stay.

#include <QString>
#include <QStringList>

// Full paths of the temporary files to remove at exit.
QStringList& TempFileList();
// A configured temporary folder; blank means the system's.
QString& TempDirectory();

bool IsBlank(const QString& s);
// The full path of fileName in the temporary folder.
QString TempFileName(const QString& fileName);

// Removes every listed file (one that is gone or cannot be removed is
// skipped) and empties the list. Runs by itself when the application object
// is destroyed; the program may also call it once its event loop has ended.
void ExportCleanup();
