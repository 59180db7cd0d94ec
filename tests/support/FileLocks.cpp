/*
 * Reads what the kernel reports about files: an inode from stat, this process's POSIX record locks
 * from /proc/locks matched by that inode, and opens of the watched files through one non-blocking
 * inotify descriptor. OpenWatch maps each watch descriptor to its file's name, so opened() can
 * turn the queued events into names.
 */
#include "FileLocks.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

quint64 inodeOf(const QString& path) {
    struct stat st {};
    // 0 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

bool holdsRecordLock(const QString& path) {
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = QByteArray::number(inodeOf(path));
    const QByteArray pid = QByteArray::number(::getpid());
    for (const QByteArray& line : table.readAll().split('\n')) {
        // Example: "1: POSIX  ADVISORY  READ 1234 08:02:131 0 EOF" collapses to fields where [4]
        // is the pid 1234 and [5] splits into 08, 02 and the inode 131.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "POSIX" && fields[4] == pid &&
            fields[5].split(':').value(2) == inode)
            return true;
    }
    return false;
}

OpenWatch::OpenWatch(const QStringList& files) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const QString& file : files)
        m_names.insert(::inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN),
                       QFileInfo(file).fileName());
}

OpenWatch::~OpenWatch() {
    ::close(m_fd);
}

bool OpenWatch::watching() const {
    // inotify_add_watch returns -1 for a file it could not watch, and that -1 is stored as a key
    // in m_names.
    return m_fd >= 0 && !m_names.contains(-1);
}

QStringList OpenWatch::opened() {
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            names << m_names.value(event->wd);
            at += sizeof(inotify_event) + event->len;
        }
    return names;
}
