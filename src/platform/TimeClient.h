#pragma once
// Asks an Internet time server for the current time: our own SNTP client
// (RFC 4330) over UDP. The call is synchronous, as the clock correction wants
// it, but bounded: name lookup and exchange together never take longer than
// the time-out. Every failure comes back as ok == false with a message;
// nothing throws.

#include <QString>

struct TimeResult {
    bool ok = false;
    qint64 serverUtcMs = 0; // the server's time, milliseconds since the epoch, UTC
    QString error;          // why it failed (empty on success)
};

// One request to host:port. The server's time is corrected by half the round
// trip, so it is the server's clock at the moment the call returns.
TimeResult GetTimeFromHost(const QString& host, quint16 port = 123, int timeoutMs = 3000);

// The time server as the core sees it, so a test can put a double in its place.
class TimeClient {
public:
    virtual ~TimeClient() = default;
    virtual TimeResult GetTimeFromHost(const QString& host) = 0;
};

// The real client. Port 0 means port 123, or $WENDREL_NTP_PORT when that is
// set, so the whole program can be tested against a server on a loopback
// port.
class SntpTimeClient final : public TimeClient {
public:
    explicit SntpTimeClient(quint16 port = 0, int timeoutMs = 3000)
        : m_port(port), m_timeoutMs(timeoutMs) {}
    TimeResult GetTimeFromHost(const QString& host) override;

private:
    quint16 m_port;
    int m_timeoutMs;
};

// The client in use (an SntpTimeClient with its defaults until a test sets
// another).
TimeClient& TheTimeClient();
void setTimeClient(TimeClient* client);
