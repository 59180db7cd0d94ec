#pragma once
// All time is read through this interface, never from the system directly,
// so a test can run a session across midnight or a month's end in
// milliseconds. Elapsed times are taken on UTC instants; records and tariffs
// use local time in the clock's time zone.

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the epoch, UTC.
    virtual qint64 nowUtcMs() const = 0;
    // The zone local times are taken in.
    virtual QTimeZone zone() const = 0;
    // Sets the clock; false when it may not be set.
    virtual bool setUtcMs(qint64 ms) = 0;

    QDateTime Now() const; // local date and time
    QDate Today() const;
    QDateTime toLocal(qint64 utcMs) const;
};

// The machine's own clock: reads the real time, sets it with clock_settime.
class SystemClock final : public Clock {
public:
    qint64 nowUtcMs() const override;
    QTimeZone zone() const override;
    bool setUtcMs(qint64 ms) override;
};

// The clock in use (the system clock until a test sets another).
Clock& TheClock();
void setClock(Clock* clock);
