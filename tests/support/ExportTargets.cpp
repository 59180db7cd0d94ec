/*
 * Write targets for export tests: a named pipe whose reader can start late, a private tmpfs that
 * can be made read-only, and a filler that writes until the disk is full. PipeTarget makes the
 * FIFO and starts a thread that waits lateMs or until finish(), then drains the pipe and stores
 * the byte count under m_mutex. finish() sets m_finished, wakes the thread, joins it and returns
 * the count. The mount helpers need root and run in order: mount, optionally remount, unmount.
 */
#include "ExportTargets.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// If mkfifo fails, for instance because the path exists, no thread starts and m_error holds the
// reason.
PipeTarget::PipeTarget(const QString& path, int lateMs) : m_path(path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_reader = std::thread([this, name, lateMs] {
        {
            std::unique_lock lock(m_mutex);
            // The predicate ends the wait as soon as finish() has run, even if it ran before the
            // wait began.
            m_done.wait_for(lock, std::chrono::milliseconds(lateMs), [this] { return m_finished; });
        }
        // A writer waiting in open() goes on once a reader is there; with
        // none, the first read ends at once.
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, 0);
        char buffer[65536];
        qint64 total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += n;
        }
        ::close(fd);
        std::lock_guard lock(m_mutex);
        m_read = total;
    });
}

PipeTarget::~PipeTarget() {
    finish();
}

qint64 PipeTarget::finish() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    if (m_reader.joinable())
        m_reader.join();
    // Read without the lock: the join has already ordered the thread's write before this read.
    return m_read;
}

// lstat does not follow links, so a symlink to a FIFO is not counted as a pipe.
bool PipeTarget::stillAPipe() const {
    struct stat st {};
    return ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

QString mountPrivateTmpfs(const QString& path, const QString& options) {
    if (::geteuid() != 0)
        return QStringLiteral("a tmpfs of the test's own needs root");
    auto failed = [](const char* what) {
        return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                            QString::fromLocal8Bit(std::strerror(errno)));
    };
    // Each call unshares anew: harmless, and the earlier mounts stay.
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("unshare");
    // Making all mounts private first keeps the tmpfs and its unmount out of the namespace this
    // process came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("mount --make-rprivate /");
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                options.toLatin1().constData()) != 0)
        return failed("mount tmpfs");
    return {};
}

bool remountReadOnly(const QString& path) {
    return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                   nullptr) == 0;
}

void unmountPrivateTmpfs(const QString& path) {
    ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
}

qint64 fillDisk(const QString& path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray block(4096, 'x');
    qint64 written = 0;
    for (;;) {
        const qint64 n = filler.write(block);
        // Flushing each block finds a full disk at that block. Only blocks that flushed are
        // counted: if the third block fails, 8192 is returned.
        if (n <= 0 || !filler.flush())
            break;
        written += n;
    }
    return written;
}
