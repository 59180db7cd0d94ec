/*
 * Turns kernel notices into one changed signal: a netlink route socket subscribed to link messages
 * reports interfaces appearing, going or changing, and inotify on the run folders and their "pppd"
 * subfolders reports pid files being written, moved or deleted. If either cannot be opened the
 * constructor creates no notifiers and the watcher never emits, leaving the caller to poll. Each
 * reader drains its descriptor and emits at most once per activation. m_folders maps inotify watch
 * descriptors to folder paths, so a "pppd" subfolder can be watched once it is created and
 * forgotten once its watch ends.
 */
#include "platform/LineWatcher.h"

#include "platform/Logging.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// Creation and writing of pid files, and the "pppd" subfolder appearing.
constexpr uint32_t FolderEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;

// Non-blocking, so readNetlink's drain loop ends on EAGAIN instead of stalling the event loop.
int openNetlink() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, so the bind error is restored for the constructor's warning.
        const int error = errno; // for the log
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
#endif

} // namespace

LineWatcher::LineWatcher(const QStringList& runDirs, QObject* parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    m_netlink = openNetlink();
    if (m_netlink < 0)
        qCWarning(lcLine, "The network interfaces cannot be watched (%s); the line is polled",
                  std::strerror(errno));
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        qCWarning(lcLine, "The run folders cannot be watched (%s); the line is polled",
                  std::strerror(errno));
    if (m_netlink < 0 || m_inotify < 0)
        return; // inactive: the caller polls
    for (const QString& runDir : runDirs) {
        watchFolder(runDir);
        // Each run folder's "pppd" subfolder is tried too; one that does not exist yet is added by
        // readInotify when it appears.
        watchFolder(runDir + QStringLiteral("/pppd"));
    }
    m_netlinkNotifier = new QSocketNotifier(m_netlink, QSocketNotifier::Read, this);
    connect(m_netlinkNotifier, &QSocketNotifier::activated, this, &LineWatcher::readNetlink);
    m_inotifyNotifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_inotifyNotifier, &QSocketNotifier::activated, this, &LineWatcher::readInotify);
#else
    Q_UNUSED(runDirs);
#endif
}

LineWatcher::~LineWatcher() {
    delete m_netlinkNotifier;
    delete m_inotifyNotifier;
    if (m_netlink >= 0)
        ::close(m_netlink);
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void LineWatcher::watchFolder(const QString& folder) {
#ifdef Q_OS_LINUX
    // A folder that does not exist is skipped; "pppd" is watched for below.
    const int watch =
        ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), FolderEvents);
    if (watch >= 0)
        m_folders.insert(watch, folder);
#else
    Q_UNUSED(folder);
#endif
}

void LineWatcher::readNetlink() {
#ifdef Q_OS_LINUX
    // Only link messages are subscribed to: any of them may concern a line.
    // An overflow (ENOBUFS) lost some, which counts as a change too.
    bool any = false;
    char buffer[8192];
    for (;;) {
        // Reading until the socket is empty lets one activation handle a burst of messages with a
        // single signal.
        const ssize_t length = ::recv(m_netlink, buffer, sizeof buffer, MSG_DONTWAIT);
        if (length > 0 || (length < 0 && errno == ENOBUFS))
            any = true;
        else if (length < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    if (any)
        emit changed();
#endif
}

void LineWatcher::readInotify() {
#ifdef Q_OS_LINUX
    bool any = false;
    // The buffer is aligned for inotify_event because events are read in place from it.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each event is its fixed header plus len bytes of padded name, which gives the next
            // event's offset.
            at += ssize_t(sizeof(inotify_event) + event->len);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            // An overflowed queue lost events, so it counts as a change.
            if (event->mask & IN_Q_OVERFLOW) {
                any = true;
            } else if (event->mask & IN_ISDIR) {
                // A run folder's "pppd" subfolder, made by pppd's first start.
                const QString folder = m_folders.value(event->wd);
                // Only a "pppd" made directly in a run folder is added, so a nested "pppd/pppd" is
                // not watched.
                if (name == QLatin1String("pppd") && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    !folder.isEmpty() && !folder.endsWith(QLatin1String("/pppd"))) {
                    watchFolder(folder + QStringLiteral("/pppd"));
                    any = true;
                }
            } else if (event->mask & IN_IGNORED) {
                // The kernel ends a watch when its folder is removed; the stale descriptor is
                // dropped from m_folders.
                m_folders.remove(event->wd); // the folder went
            } else if (name.endsWith(QLatin1String(".pid"))) {
                any = true;
            }
        }
    }
    if (any)
        emit changed();
#endif
}
