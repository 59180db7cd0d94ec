#include "InstanceLock.h"

#include "DataFolder.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Beside the database it protects: two copies that share a data folder
// conflict whatever runtime folder each of them was given.
QString InstanceLock::lockFilePath() {
    return DataFolder::path() + "/wendrel.lock";
}

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::State InstanceLock::acquire() {
    if (m_fd >= 0)
        return State::Acquired;
    // Close-on-exec, so session programs never inherit (and keep) the lock.
    const int fd =
        ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return State::Unguarded;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? State::HeldByOther : State::Unguarded;
    }
    m_fd = fd;
    return State::Acquired;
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
}
