#include "Clock.h"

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

QTimeZone SystemClock::zone() const {
    return QTimeZone::systemTimeZone();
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
