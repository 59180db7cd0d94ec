#include "Processes.h"

#include <QFile>

#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Through syscall(): the glibc 2.36 header declares the wrappers without C
// linkage, so C++ cannot link against them.
int pidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdSendSignal(int pidfd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// Collects the child when it has ended; true then (or when it is no longer
// ours to collect). While we have not collected it, its pid cannot be given
// to another process, so the waitpid below can only reach this child.
bool collectIfEnded(pid_t pid, int pidfd) {
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int r;
        do
            r = ::poll(&p, 1, 0);
        while (r < 0 && errno == EINTR);
        if (r == 0)
            return false;
    }
    pid_t r;
    do
        r = ::waitpid(pid, nullptr, WNOHANG);
    while (r < 0 && errno == EINTR);
    return r != 0;
}

struct Orphan {
    pid_t pid;
    int pidfd;
};
// Never destroyed: handles held by other globals may still hand children
// over while the program ends.
std::vector<Orphan>& orphans() {
    static auto* list = new std::vector<Orphan>;
    return *list;
}

// Collects every handed-over child that has ended.
void reapOrphanList() {
    auto& list = orphans();
    for (auto it = list.begin(); it != list.end();) {
        if (collectIfEnded(it->pid, it->pidfd)) {
            if (it->pidfd >= 0)
                ::close(it->pidfd);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

class PosixProcess final : public LaunchedProcess {
public:
    PosixProcess(pid_t pid, int pidfd) : m_pid(pid), m_pidfd(pidfd) {}
    ~PosixProcess() override {
        if (m_ended)
            return;
        if (collectIfEnded(m_pid, m_pidfd))
            closeHandle();
        else
            orphans().push_back({m_pid, m_pidfd});
    }
    PosixProcess(const PosixProcess&) = delete;
    PosixProcess& operator=(const PosixProcess&) = delete;

    qint64 processId() const override { return m_pid; }

    bool isRunning() override {
        reapOrphanList();
        if (m_ended)
            return false;
        if (!collectIfEnded(m_pid, m_pidfd))
            return true;
        m_ended = true;
        closeHandle();
        return false;
    }

    bool requestQuit() override {
        if (!isRunning())
            return false;
        // Without a pidfd (a kernel before 5.3) the pid is still safe here:
        // the child is not collected yet, so the pid is still its own.
        if (m_pidfd >= 0)
            return pidfdSendSignal(m_pidfd, SIGTERM);
        return ::kill(m_pid, SIGTERM) == 0;
    }

private:
    void closeHandle() {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
        m_pidfd = -1;
    }

    pid_t m_pid;
    int m_pidfd;
    bool m_ended = false;
};

} // namespace

void PosixProcessLauncher::reapOrphans() {
    reapOrphanList();
}

bool PosixProcessLauncher::hasOrphans() const {
    return !orphans().empty();
}

std::unique_ptr<LaunchedProcess> PosixProcessLauncher::start(const QString& FileName,
                                                             const QString& Directory) {
    reapOrphanList();
    if (FileName.isEmpty())
        return nullptr;
    const QByteArray path = QFile::encodeName(FileName);
    const QByteArray folder = QFile::encodeName(Directory);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return nullptr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return nullptr;
    }
    // The child gets nothing of ours: no descriptor but the standard ones,
    // default signal handling, and a session of its own, so a terminal's
    // Ctrl+C or hang-up aimed at Wendrel does not reach it.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    bool ready =
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
        (folder.isEmpty() ||
         posix_spawn_file_actions_addchdir_np(&actions, folder.constData()) == 0) &&
        posix_spawnattr_setsigmask(&attr, &none) == 0 &&
        posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = 0;
    if (ready) {
        char* argv[] = {const_cast<char*>(path.constData()), nullptr};
        // glibc reports a failed chdir or exec as the result, not through
        // a child that dies at once.
        ready = posix_spawn(&pid, path.constData(), &actions, &attr, argv, environ) == 0;
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (!ready)
        return nullptr;
    // Taken before we ever collect the child, so it is this child's handle.
    const int pidfd = pidfdOpen(pid);
    return std::make_unique<PosixProcess>(pid, pidfd);
}

namespace {
PosixProcessLauncher posixLauncher;
ProcessLauncher* currentLauncher = &posixLauncher;
} // namespace

ProcessLauncher& TheProcessLauncher() {
    return *currentLauncher;
}

void setProcessLauncher(ProcessLauncher* launcher) {
    currentLauncher = launcher ? launcher : &posixLauncher;
}
