#include "Programs.h"

#include "Extended.h"
#include "Registry.h"

#include <algorithm>

std::vector<TProgramProcess> ProgramProcesses;

namespace {

QString programKey(int Index) {
    return UserKey(CurrentUser) + QStringLiteral("\\Programs") + QString::number(Index);
}

// The user's program count, bounded by the keys that exist below the user,
// so a damaged count cannot make us walk billions of missing entries.
int programCount() {
    return ReadBoundedKeyCount(QStringLiteral("NumberOfPrograms"), UserKey(CurrentUser));
}

// The program's folder; empty (our own folder) for a bare file name.
QString programFolder(const QString& FileName) {
    const int slash = FileName.lastIndexOf('/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : FileName.left(slash);
}

} // namespace

void RunSessionPrograms() {
    TRACK("Global Unit", "RunSessionPrograms");
    ProgramsRunning = true;
    // What an earlier session started is never told to quit by this one.
    ProgramProcesses.clear();
    NumberOfPrograms = programCount();
    if (NumberOfPrograms <= 0)
        return;
    ProgramProcesses.resize(NumberOfPrograms);
    for (int i = 1; i <= NumberOfPrograms; ++i) {
        QString fileName;
        ReadRegString(QStringLiteral("Filename"), programKey(i), fileName);
        // A program that cannot be started is skipped without a word.
        auto process = TheProcessLauncher().start(fileName, programFolder(fileName));
        if (!process)
            continue;
        ProgramProcesses[i - 1].ProcessId = process->processId();
        ProgramProcesses[i - 1].Process = std::move(process);
    }
}

// A step of CloseSession: it keeps CloseSession's tracking name.
void CloseSessionPrograms() {
    if (ProgramsRunning) {
        const int count = std::min<int>(programCount(), static_cast<int>(ProgramProcesses.size()));
        for (int i = 1; i <= count; ++i) {
            bool autoClose = false;
            ReadRegBool(QStringLiteral("AutoProgramClose"), programKey(i), autoClose);
            TProgramProcess& entry = ProgramProcesses[i - 1];
            if (autoClose && entry.Process)
                entry.Process->requestQuit(); // fails quietly when it has ended
        }
    }
    ProgramProcesses.clear();
    ProgramsRunning = false;
}

void UpdateProgramsList() {}
