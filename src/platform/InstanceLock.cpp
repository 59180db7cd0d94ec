#include "InstanceLock.h"

#include "DataFolder.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Beside the database it protects: two copies that share a data folder
// conflict whatever runtime folder each of them was given.
QString InstanceLock::lockFilePath() {
    return DataFolder::path() + "/wendrel.lock";
}

QString InstanceLock::toolLockFilePath() {
    return DataFolder::path() + "/wendrel-regedit.lock";
}

namespace {

// Close-on-exec, so session programs never inherit (and keep) the lock.
int openLockFile(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

QString failureText(const QString& path, int err) {
    return QStringLiteral("The lock file %1 could not be used: %2.")
        .arg(path, QString::fromLocal8Bit(std::strerror(err)));
}

// Whether a tool holds its file, that is, writes to the database now. A
// shared lock only tests: the tool's exclusive one waits for it a moment.
bool toolWrites() {
    const int fd = openLockFile(InstanceLock::toolLockFilePath());
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::State InstanceLock::tryOnce() {
    const QString path = lockFilePath();
    if (m_holder == Holder::Tool && m_toolFd < 0) {
        // Taken first and let go last: whenever a tool holds the lock, it
        // holds this file too. Another tool's write is waited for.
        const QString toolPath = toolLockFilePath();
        const int toolFd = openLockFile(toolPath);
        if (toolFd < 0) {
            m_failure = failureText(toolPath, errno);
            return State::Failed;
        }
        int rc;
        while ((rc = ::flock(toolFd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            m_failure = failureText(toolPath, errno);
            ::close(toolFd);
            return State::Failed;
        }
        m_toolFd = toolFd;
    }
    const int fd = openLockFile(path);
    State state = State::Acquired;
    if (fd < 0) {
        m_failure = failureText(path, errno);
        state = State::Failed;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            state = State::HeldByOther;
        } else {
            m_failure = failureText(path, err);
            state = State::Failed;
        }
    } else {
        m_fd = fd;
    }
    if (state != State::Acquired && m_toolFd >= 0) {
        ::close(m_toolFd);
        m_toolFd = -1;
    }
    return state;
}

InstanceLock::State InstanceLock::acquire() {
    if (m_fd >= 0)
        return State::Acquired;
    m_failure.clear();
    State state = tryOnce();
    // A tool's write is short: a program waits for it rather than end as if
    // another copy ran. Asked again after the tool let go, since a copy may
    // have come in between.
    while (state == State::HeldByOther && m_holder == Holder::Program && toolWrites()) {
        QThread::msleep(50);
        state = tryOnce();
    }
    return state;
}

InstanceLock::State InstanceLock::acquireWithin(int milliseconds) {
    State state = acquire();
    for (int waited = 0; state == State::HeldByOther && waited < milliseconds; waited += 100) {
        QThread::msleep(100);
        state = acquire();
    }
    return state;
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_toolFd >= 0) {
        ::close(m_toolFd);
        m_toolFd = -1;
    }
}

bool InstanceLock::heldElsewhere() {
    struct stat st {};
    if (::stat(QFile::encodeName(lockFilePath()).constData(), &st) != 0)
        return false; // no lock file: no copy has run here
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return true;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF"; a waiter's line has
    // "->" after the number. Only the inode is compared: the device number
    // there need not be the one stat gives (a file system's subvolume), and
    // a lock on some other file of the same number only errs on the safe side.
    const QByteArray inode = QByteArray::number(quint64(st.st_ino));
    const QByteArray ownPid = QByteArray::number(::getpid());
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK")
            continue;
        const QList<QByteArray> file = fields[5].split(':');
        if (file.size() == 3 && file[2] == inode && fields[4] != ownPid)
            return true;
    }
    return false;
}
