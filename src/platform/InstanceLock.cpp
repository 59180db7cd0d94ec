#include "InstanceLock.h"

#include "DataFolder.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
