#include "Clock.h"

#include <QElapsedTimer>

#include <ctime>

QDateTime Clock::toLocal(qint64 utcMs) const {
    return QDateTime::fromMSecsSinceEpoch(utcMs, zone());
}

QDateTime Clock::Now() const {
    return toLocal(nowUtcMs());
}

QDate Clock::Today() const {
    return Now().date();
}

qint64 SystemClock::nowUtcMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

// Asking for the system's zone looks at the zone files every time (several
// stat calls, many times a tick): the answer is kept and asked again once a
// minute, so a change of the system's zone is seen within a minute.
QTimeZone SystemClock::zone() const {
    static QTimeZone zone;
    static QElapsedTimer sinceAsked;
    if (!sinceAsked.isValid() || sinceAsked.elapsed() >= 60 * 1000) {
        zone = QTimeZone::systemTimeZone();
        sinceAsked.start();
    }
    return zone;
}

bool SystemClock::setUtcMs(qint64 ms) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

namespace {
SystemClock systemClock;
Clock* current = &systemClock;
} // namespace

Clock& TheClock() {
    return *current;
}

void setClock(Clock* clock) {
    current = clock ? clock : &systemClock;
}
