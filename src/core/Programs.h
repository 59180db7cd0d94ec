#pragma once
// The programs a user has started with each session: started when the
// session opens (or the line is fully up) and, where the user ticked it,
// told to quit when the session closes.

#include "State.h"
#include "platform/Processes.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct TProgramProcess {
    qint64 ProcessId = 0; // 0: not started in this session
    // The started process itself, so that it alone is ever told to quit.
    std::unique_ptr<LaunchedProcess> Process;
};

// Entry i - 1 belongs to program i. Holds only what the current session
// started: emptied when programs are run and when the session closes, and
// grown to the user's number of programs (no fixed limit).
extern std::vector<TProgramProcess> ProgramProcesses;
// Processes of programs removed from the list during the session whose
// "AutoProgramClose" was set: told to quit when the session closes.
extern std::vector<std::unique_ptr<LaunchedProcess>> RemovedProgramProcesses;

// "User<User>\Programs<Index>".
QString ProgramKey(int User, int Index);

// Starts the programs of CurrentUser; sets ProgramsRunning.
void RunSessionPrograms();
// The session-close half: sends each program whose "AutoProgramClose" is set
// and which this session started a request to quit, when that process still
// runs; then clears ProgramsRunning and the table. Waits for nothing.
void CloseSessionPrograms();

// Refills the account window's program list from CurrentUser's programs and
// sets NumberOfPrograms. Does nothing without the window.
void UpdateProgramsList();

// Adds FileName as a program of CurrentUser, after the programs stored, to
// be told to quit at the session's close, and counts it, in one
// transaction; returns its number. A refused write throws RegistryError and
// changes nothing.
int AddProgram(const QString& FileName);
// The file of program Index (1-based) of CurrentUser; empty when missing.
QString ProgramFileName(int Index);
// Sets whether program Index of CurrentUser is told to quit at the
// session's close.
void WriteProgramAutoClose(int Index, bool AutoClose);
// The same for programs 1 .. AutoClose.size() in order, in one transaction.
// Does nothing without a store or a logged-in user.
void WriteProgramAutoCloses(const QList<bool>& AutoClose);

// Removes program Index (1-based) of CurrentUser: its key goes, the later
// programs move down by one and the count is rewritten, in one transaction.
// What the open session started moves with its program; a removed
// program's process is still told to quit at the session's close when its
// own "AutoProgramClose" was set. False (nothing changed) when there is no
// such program. A refused write throws RegistryError and changes nothing.
bool RemoveProgram(int Index);
