#pragma once
// The one way every export reaches its file (the session list as text or
// PDF, the report chart as a picture): never a half-written file, never a
// wait on something that is not a file.

#include <QByteArray>
#include <QString>

// Why FileName cannot take an export, or empty when it can. One of the
// database's own files (StoreFiles) is refused, and so is a name that exists
// and is not a regular file (a pipe, a device, a socket, a folder), without
// being opened: opening a pipe waits for a reader.
QString ExportTargetProblem(const QString& FileName);

// Writes Bytes to FileName: into a new temporary file beside it, readable
// by the owner alone, which replaces the name only once it is whole and on
// the disk. A file of that name stays as it was when the write fails (a
// full disk, no rights) and no temporary file is left. The target itself
// is never opened. False with the reason, in plain words, in Reason.
bool WriteExportFile(const QString& FileName, const QByteArray& Bytes, QString* Reason = nullptr);

// The name a save dialog returned, with Ext (without its dot) added when it
// has no extension. The dialog asked about replacing the name as typed, so
// for the name with Ext the question is asked here. Empty when the user
// keeps the file that is there.
QString WithDefaultExtension(const QString& FileName, const QString& Ext);
