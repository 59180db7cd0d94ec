#include "Programs.h"

#include "Extended.h"
#include "Registry.h"
#include "StoredNames.h"
#include "Views.h"
#include "platform/Logging.h"
#include "platform/StoreFiles.h"

#include <algorithm>

std::vector<TProgramProcess> ProgramProcesses;
std::vector<std::unique_ptr<LaunchedProcess>> RemovedProgramProcesses;

QString ProgramKey(int User, int Index) {
    return UserKey(User) + '\\' + StoredName::Programs + QString::number(Index);
}

namespace {

const QString FileNameName = QStringLiteral("Filename");
const QString AutoCloseName = QStringLiteral("AutoProgramClose");

QString programKey(int Index) {
    return ProgramKey(CurrentUser, Index);
}

// The user's program count, bounded by the keys that exist below the user,
// so a damaged count cannot make us walk billions of missing entries.
int programCount() {
    return ReadBoundedKeyCount(StoredName::NumberOfPrograms, UserKey(CurrentUser));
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
    RemovedProgramProcesses.clear();
    NumberOfPrograms = programCount();
    if (NumberOfPrograms <= 0)
        return;
    ProgramProcesses.resize(NumberOfPrograms);
    for (int i = 1; i <= NumberOfPrograms; ++i) {
        QString fileName;
        ReadRegString(FileNameName, programKey(i), fileName);
        // One of the database's own files is never run: skipped as a
        // program that cannot be started is, with a line in the log.
        if (StoreFiles::isStoreFile(fileName)) {
            qCWarning(lcSession, "The session program is not started: %s",
                      qPrintable(StoreFiles::refusalText(fileName)));
            continue;
        }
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
            ReadRegBool(AutoCloseName, programKey(i), autoClose);
            TProgramProcess& entry = ProgramProcesses[i - 1];
            if (autoClose && entry.Process)
                entry.Process->requestQuit(); // fails quietly when it has ended
        }
        for (const auto& process : RemovedProgramProcesses)
            process->requestQuit();
    }
    ProgramProcesses.clear();
    RemovedProgramProcesses.clear();
    ProgramsRunning = false;
}

void UpdateProgramsList() {
    TRACK("Global Unit", "UpdateProgramsList");
    ProgramsPageView* page = ProgramsPage();
    if (!page)
        return;
    NumberOfPrograms = 0;
    ReadRegInteger(StoredName::NumberOfPrograms, UserKey(CurrentUser), NumberOfPrograms);
    // The rows stop at the programs that can exist, whatever a damaged
    // count says.
    const int count = std::min(NumberOfPrograms, programCount());
    QList<ProgramsPageView::ProgramRow> rows;
    for (int i = 1; i <= count; ++i) {
        ProgramsPageView::ProgramRow row;
        ReadRegString(FileNameName, programKey(i), row.FileName);
        ReadRegBool(AutoCloseName, programKey(i), row.AutoClose);
        rows.append(row);
    }
    page->SetProgramRows(rows, rows.isEmpty() ? -1 : 0);
}

int AddProgram(const QString& FileName) {
    // The program and its count together, so a cut-off write leaves no
    // half-made program counted.
    StoreTransaction transaction;
    // Numbered after what is stored, so a stale count never writes over a
    // program.
    const int number = std::max(0, programCount()) + 1;
    WriteRegString(FileNameName, programKey(number), FileName);
    WriteRegInteger(StoredName::NumberOfPrograms, UserKey(CurrentUser), number);
    WriteRegBool(AutoCloseName, programKey(number), true);
    transaction.commit();
    return number;
}

QString ProgramFileName(int Index) {
    QString fileName;
    ReadRegString(FileNameName, programKey(Index), fileName);
    return fileName;
}

void WriteProgramAutoClose(int Index, bool AutoClose) {
    WriteRegBool(AutoCloseName, programKey(Index), AutoClose);
}

void WriteProgramAutoCloses(const QList<bool>& AutoClose) {
    if (!RegistryObject || CurrentUser < 1)
        return;
    StoreTransaction transaction;
    for (qsizetype i = 0; i < AutoClose.size(); ++i)
        WriteProgramAutoClose(int(i) + 1, AutoClose[i]);
    transaction.commit();
}

bool RemoveProgram(int Index) {
    TRACK("Global Unit", "RemoveProgram");
    const QString user = UserKey(CurrentUser);
    if (Index < 1 || Index > programCount())
        return false;
    bool autoClose = false;
    ReadRegBool(AutoCloseName, programKey(Index), autoClose);
    RemoveNumberedKey(user, StoredName::Programs, StoredName::NumberOfPrograms, user, Index);
    NumberOfPrograms = programCount();
    // The started processes are kept by program number: the later programs
    // take theirs along, and the removed one is still closed by its own
    // flag.
    if (Index <= static_cast<int>(ProgramProcesses.size())) {
        auto entry = ProgramProcesses.begin() + (Index - 1);
        if (autoClose && entry->Process)
            RemovedProgramProcesses.push_back(std::move(entry->Process));
        ProgramProcesses.erase(entry);
    }
    return true;
}
