/*
 * Routes SIGTERM, SIGINT and SIGHUP through a nonblocking socket pair. The handler writes the
 * signal number as one byte, and a QSocketNotifier on the other end wakes the event loop, where
 * readSignal turns each byte into a Qt signal. If the pair cannot be made, no handler is installed
 * and the signals keep whatever handling they had.
 */
#include "UnixSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: hand the number to the event loop.
void onSignal(int number) {
    const char byte = static_cast<char>(number);
    // A socket pair carries bytes both ways, so the handler writes to one end while the notifier
    // reads the other.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // Nonblocking, so a full buffer cannot stall the handler and the read loop ends when the pair
    // is empty.
    for (int fd : signalPipe)
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

UnixSignals::~UnixSignals() {
    // Handlers go back to the default before the sockets close, so a late signal never writes to a
    // closed descriptor.
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::signal(number, SIG_DFL);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void UnixSignals::readSignal() {
    char byte = 0;
    // Drains every waiting byte, so SIGINT then SIGHUP in one wake emit closeRequested, then
    // endSessionRequested.
    while (::read(signalPipe[1], &byte, 1) == 1) {
        if (byte == SIGHUP)
            emit endSessionRequested();
        else
            emit closeRequested();
    }
}
