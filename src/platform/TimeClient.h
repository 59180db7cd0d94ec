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

// What one datagram that came back from the server says.
struct SntpVerdict {
    enum Kind {
        Discard, // not the answer to our request (stale, forged, not a reply): wait on
        Fail,    // the server's answer, and it refuses or talks nonsense
        Ok
    };
    Kind kind = Discard;
    qint64 serverUtcMs = 0; // Ok: the server's time when the reply arrived
    QString why;            // Discard and Fail: what is wrong, for a person
};

// Checks a reply: Sent is the transmit timestamp of our request, RoundTripNs
// the time from sending it to receiving this, on a monotonic timer. No I/O.
SntpVerdict CheckSntpReply(const unsigned char* reply, qsizetype length, quint64 sent,
                           qint64 roundTripNs);

// The day this program was built (UTC midnight, ms since the epoch): no real
// server's clock is earlier.
qint64 BuildDateUtcMs();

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
