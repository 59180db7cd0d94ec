#pragma once
// Bringing the program up and taking it down.

#include <QStringList>

// The backup of the database, and the name a declined backup is given.
extern const char* const BackupFileName;   // "Wendrel Backup Database.reg"
extern const char* const PreviousFileName; // "Previous Wendrel Database.Reg"

// The program block: start-up in its fixed order, the message loop, and the
// end. Returns the process's exit code.
int RunProgram(const QStringList& arguments);

// The pieces of the program block, callable alone by tests.
// Opens the database in the data folder (setting a damaged one aside) and
// loads the locale's formats; false when no database could be opened.
bool OpenDatabase();
void CloseDatabase();
// The restore offer: true when the program must end now (the user chose to
// restore the backup).
bool OfferBackupRestore();

void InitialiseApplication();
void AddSystemTrayIcon();
// The tidy-up of every exit path; runs at most once per run.
void CloseAppAndTidy();
// Hiding the process from a task list: nothing to do on this platform.
void RegisterAsServiceProcess(int ProcessId, int ServiceType);
// Allows CloseAppAndTidy to run again (for tests that run start-up twice).
void ResetTidyUp();
