#pragma once
// Programs started by Wendrel itself and told to quit later. A started
// program is known through a handle to that very process (a pidfd), never by
// its bare pid, so asking whether it still runs or telling it to quit can
// never reach an unrelated process that was given the same pid after it.

#include <QString>

#include <memory>

class LaunchedProcess {
public:
    virtual ~LaunchedProcess() = default;
    virtual qint64 processId() const = 0;
    // False once the process has ended; an ended child is reaped here.
    virtual bool isRunning() = 0;
    // Sends SIGTERM when the process still runs; false when it has ended or
    // the signal could not be sent.
    virtual bool requestQuit() = 0;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program file directly (no shell, no arguments besides its
    // own name) in Directory, or in our own current directory when Directory
    // is empty, and returns at once. Null when it could not be started.
    virtual std::unique_ptr<LaunchedProcess> start(const QString& FileName,
                                                   const QString& Directory) = 0;
    // Collects every program whose handle was dropped while it ran and that
    // has ended since.
    virtual void reapOrphans() = 0;
    // Such programs not collected yet.
    virtual bool hasOrphans() const = 0;
};

// posix_spawn into a session of its own, every descriptor but the standard
// ones closed, stdin from /dev/null. A handle dropped while its child still
// runs passes the child to a reaper that collects it at a later call, so no
// zombie outlives the next start or status check.
class PosixProcessLauncher final : public ProcessLauncher {
public:
    std::unique_ptr<LaunchedProcess> start(const QString& FileName,
                                           const QString& Directory) override;
    void reapOrphans() override;
    bool hasOrphans() const override;
};

ProcessLauncher& TheProcessLauncher();
void setProcessLauncher(ProcessLauncher* launcher);
