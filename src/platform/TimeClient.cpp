/*
 * Asks an SNTP server for the current UTC time, all within one deadline. GetTimeFromHost resolves
 * the name on a detached thread so that a slow lookup can be abandoned. It then tries each address
 * in turn with exchange, which sends one client packet carrying a random transmit timestamp and
 * waits for a reply from that same address. CheckSntpReply sorts each reply into discarded (keep
 * waiting), failed (stop) or accepted. An accepted reply becomes milliseconds since 1970, moved on
 * by half the network delay. TheTimeClient returns the process-wide client, an SntpTimeClient
 * until setTimeClient replaces it.
 */
#include "TimeClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A packet with no extension fields; a reply shorter than this is discarded.
constexpr int PacketSize = 48;
constexpr int ModeClient = 3;
constexpr int ModeServer = 4;
constexpr qint64 NtpToUnixSecs = 2208988800LL; // 1900-01-01 to 1970-01-01

// A copy of one getaddrinfo entry, so it outlives freeaddrinfo; length is the part of storage in
// use.
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* sa() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// getaddrinfo cannot be given a time-out, so it runs on a thread of its own
// that is abandoned when the time is up; the shared state outlives whichever
// side finishes last.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    std::vector<Address> addresses;
};

bool resolve(const QString& host, quint16 port, const QDeadlineTimer& deadline,
             std::vector<Address>& out, QString& error) {
    // Shared rather than on the stack: after a time-out this function returns while the thread may
    // still write into it.
    auto lookup = std::make_shared<Lookup>();
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    try {
        std::thread([lookup, name, service] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_DGRAM;
            // The service is always the port as digits, so no service database is consulted.
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* list = nullptr;
            const int status = getaddrinfo(name.constData(), service.constData(), &hints, &list);
            std::vector<Address> found;
            for (addrinfo* ai = list; status == 0 && ai; ai = ai->ai_next) {
                // An address too large for sockaddr_storage is skipped, not cut short.
                if (ai->ai_addrlen > sizeof(sockaddr_storage))
                    continue;
                Address a;
                std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
                a.length = ai->ai_addrlen;
                found.push_back(a);
            }
            if (list)
                freeaddrinfo(list);
            // The result is published under the mutex before notifying, and the waiter reads
            // finished under the same lock, so a wake-up cannot be lost.
            std::lock_guard lock(lookup->mutex);
            lookup->status = status;
            lookup->addresses = std::move(found);
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // std::thread throws std::system_error when no thread can be created; no lookup is running
        // then.
        error = QStringLiteral("Could not start the name lookup of %1").arg(host);
        return false;
    }

    std::unique_lock lock(lookup->mutex);
    // With no time left, wait_for still checks the predicate once, so a lookup that has already
    // finished is used.
    if (!lookup->done.wait_for(lock, std::chrono::nanoseconds(deadline.remainingTimeNSecs()),
                               [&] { return lookup->finished; })) {
        error = QStringLiteral("The name %1 could not be looked up in time").arg(host);
        return false;
    }
    // An empty list is a failure even when getaddrinfo reported success.
    if (lookup->status != 0 || lookup->addresses.empty()) {
        error = QStringLiteral("The name %1 could not be looked up: %2")
                    .arg(host, QString::fromLocal8Bit(gai_strerror(lookup->status)));
        return false;
    }
    out = lookup->addresses;
    return true;
}

// 0 for a family other than IPv4 and IPv6; sameEndpoint rejects such an address in any case.
quint16 portOf(const sockaddr* sa) {
    if (sa->sa_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(sa)->sin_port);
    if (sa->sa_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_port);
    return 0;
}

// Whether a datagram's sender is the server. The socket has the server's
// family, so the addresses compare as they are.
bool sameEndpoint(const sockaddr* a, const sockaddr* b) {
    if (a->sa_family != b->sa_family || portOf(a) != portOf(b))
        return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    if (a->sa_family == AF_INET6)
        return IN6_ARE_ADDR_EQUAL(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                                  &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr);
    return false;
}

// Text for messages. An IPv6 host is put in brackets so the colon before the port stays clear; "?"
// stands for a host that cannot be shown.
QString describe(const Address& a) {
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* sa = a.sa();
    QString host;
    if (sa->sa_family == AF_INET &&
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text))
        host = QString::fromLatin1(text);
    else if (sa->sa_family == AF_INET6 &&
             inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text,
                       sizeof text))
        host = '[' + QString::fromLatin1(text) + ']';
    else
        host = QStringLiteral("?");
    return host + ':' + QString::number(portOf(sa));
}

// Big-endian, as on the wire: the high 32 bits are seconds, the low 32 bits a binary fraction.
quint64 readTimestamp(const unsigned char* p) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

void writeTimestamp(unsigned char* p, quint64 v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

// NTP timestamps wrap in 2036; a clear top bit of the seconds means the era
// that starts then (RFC 4330, section 3).
qint64 ntpToUnixMs(quint64 ts) {
    const quint32 secs = static_cast<quint32>(ts >> 32);
    const quint32 frac = static_cast<quint32>(ts);
    qint64 s = secs;
    if (!(secs & 0x80000000u))
        s += Q_INT64_C(0x100000000);
    return (s - NtpToUnixSecs) * 1000 + static_cast<qint64>((quint64(frac) * 1000) >> 32);
}

// The kiss code travels as four ASCII letters in the reference id.
QString kissCode(const unsigned char* refId) {
    // Only printable ASCII other than space is kept. An empty code adds nothing to the message;
    // otherwise a leading space sets it apart.
    QString code;
    for (int i = 0; i < 4; ++i) {
        if (refId[i] > 0x20 && refId[i] < 0x7f)
            code += QLatin1Char(static_cast<char>(refId[i]));
    }
    return code.isEmpty() ? QString() : ' ' + code;
}

// Done ends the search with result as it stands; with TryNext, GetTimeFromHost moves on to the
// next address, and result keeps this one's error.
enum class Outcome { Done, TryNext };

// Sets result on every path. Local trouble or a receive error tries the next address. Running out
// of time, a failed poll, or a reply judged Fail end the search, since the deadline is shared by
// every attempt.
Outcome exchange(const Address& server, const QDeadlineTimer& deadline, TimeResult& result) {
    const QString where = describe(server);
    auto fail = [&](const QString& why) {
        result = TimeResult{false, 0, why};
        return Outcome::Done;
    };
    auto next = [&](const QString& why) {
        result = TimeResult{false, 0, why};
        return Outcome::TryNext;
    };

    const int fd = socket(server.storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return next(QStringLiteral("No socket for %1: %2").arg(where, qt_error_string(errno)));
    // Closes the socket on every return below.
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    // Connected, so the kernel hands us only datagrams from this server and
    // reports a closed port at once.
    if (::connect(fd, server.sa(), server.length) != 0)
        return next(QStringLiteral("Cannot reach %1: %2").arg(where, qt_error_string(errno)));

    // A random transmit timestamp: the reply must echo it, which no one who
    // did not see the request can guess.
    quint64 sent = 0;
    // Zero is never sent: with a zero value, a reply whose originate field is all zero would pass
    // the echo check.
    while (sent == 0)
        sent = QRandomGenerator::system()->generate64();
    unsigned char request[PacketSize] = {};
    // Version 4 goes in bits 3 to 5 and mode 3 in the low bits, which gives the byte 35; leap is
    // 0.
    request[0] = (4 << 3) | ModeClient; // leap 0, version 4, client
    // The transmit field sits at offset 40; the server's reply echoes it in its originate field at
    // offset 24.
    writeTimestamp(request + 40, sent);

    // Started just before the send, so the time of the first datagram that arrives, measured on
    // the monotonic clock, stands for T4 - T1.
    QElapsedTimer roundTrip;
    roundTrip.start();
    if (::send(fd, request, sizeof request, 0) != PacketSize)
        return next(QStringLiteral("Cannot send to %1: %2").arg(where, qt_error_string(errno)));

    QString discarded;
    for (;;) {
        const qint64 leftNs = deadline.remainingTimeNSecs();
        if (leftNs <= 0) {
            QString why = QStringLiteral("No answer from time server %1 in time").arg(where);
            if (!discarded.isEmpty())
                why += QStringLiteral(" (last reply discarded: %1)").arg(discarded);
            return fail(why);
        }
        pollfd p{fd, POLLIN, 0};
        // Rounds up to whole milliseconds: 1,500,000 ns left waits 2 ms, so a fraction of a
        // millisecond does not turn into a zero wait that spins.
        const int ready = ::poll(&p, 1, static_cast<int>((leftNs + 999999) / 1000000));
        if (ready < 0 && errno != EINTR)
            return fail(
                QStringLiteral("Waiting for %1 failed: %2").arg(where, qt_error_string(errno)));
        // A time-out or EINTR goes round again; the deadline check at the top ends the wait.
        if (ready <= 0)
            continue;

        // Room beyond 48 bytes, so a longer reply is handed to the check with its true length up
        // to this size.
        unsigned char reply[512];
        sockaddr_storage fromStorage{};
        socklen_t fromLength = sizeof fromStorage;
        const ssize_t length = ::recvfrom(fd, reply, sizeof reply, 0,
                                          reinterpret_cast<sockaddr*>(&fromStorage), &fromLength);
        // Taken right after the receive, so the time spent checking replies is not counted as
        // network delay.
        const qint64 elapsedNs = roundTrip.nsecsElapsed();
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            // On a connected UDP socket, an unreachable port shows up here as an error
            // (ECONNREFUSED), so another address may still answer.
            return next(
                QStringLiteral("No time server at %1: %2").arg(where, qt_error_string(errno)));
        }

        // Datagrams that do not answer our request may be stale or forged:
        // drop them and keep waiting for the real answer.
        const auto* from = reinterpret_cast<const sockaddr*>(&fromStorage);
        if (!sameEndpoint(from, server.sa())) {
            // Only the latest reason is kept; it is added to the message if time runs out.
            discarded = QStringLiteral("from another address");
            continue;
        }
        const SntpVerdict verdict =
            CheckSntpReply(reply, static_cast<qsizetype>(length), sent, elapsedNs);
        switch (verdict.kind) {
        case SntpVerdict::Discard:
            discarded = verdict.why;
            continue;
        case SntpVerdict::Fail:
            return fail(QStringLiteral("Time server %1 %2").arg(where, verdict.why));
        case SntpVerdict::Ok:
            break;
        }
        // The accepted time ends the search, whatever addresses remain.
        result = TimeResult{true, verdict.serverUtcMs, QString()};
        return Outcome::Done;
    }
}

} // namespace

namespace {

// __DATE__ is "Mmm dd yyyy".
constexpr int monthOf(const char* date) {
    constexpr const char* names = "JanFebMarAprMayJunJulAugSepOctNovDec";
    for (int m = 0; m < 12; ++m)
        if (names[3 * m] == date[0] && names[3 * m + 1] == date[1] && names[3 * m + 2] == date[2])
            return m + 1;
    // An unknown month name counts as January.
    return 1;
}
constexpr int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}
// Days from 1970-01-01 to the civil date (proleptic Gregorian).
constexpr qint64 daysFromCivil(int y, int m, int d) {
    // Counts years from March, so a leap day ends a year. Trace for 1970-01-01: y = 1969, era 4,
    // yoe 369, doy (153 * 10 + 2) / 5 = 306, doe 134685 + 92 - 3 + 306 = 135080; then 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + doe - 719468;
}
// A single-digit day has a space in place of its tens digit, and digit reads that space as 0.
constexpr const char BuildDate[] = __DATE__;
// Worked out while compiling, from this file's build date.
constexpr qint64 BuildDay =
    daysFromCivil(digit(BuildDate[7]) * 1000 + digit(BuildDate[8]) * 100 +
                      digit(BuildDate[9]) * 10 + digit(BuildDate[10]),
                  monthOf(BuildDate), digit(BuildDate[4]) * 10 + digit(BuildDate[5]));

// One NTP fixed-point interval (later minus earlier) in nanoseconds; the
// timestamps lie within one era of each other.
qint64 ntpIntervalNs(quint64 earlier, quint64 later) {
    // The unsigned subtraction wraps, so the difference stays right across an era boundary. The
    // result is signed 32.32: for -0.5 s, secs comes out as -1 and frac as 500,000,000, which
    // gives -500,000,000 ns.
    const qint64 diff = static_cast<qint64>(later - earlier); // 32.32 fixed point
    const qint64 secs = diff >> 32;
    const qint64 frac =
        static_cast<qint64>((static_cast<quint64>(diff) & 0xffffffffu) * 1000000000ULL >> 32);
    return secs * 1000000000LL + frac;
}

} // namespace

// Midnight UTC at the start of the build day.
qint64 BuildDateUtcMs() {
    return BuildDay * 86400000LL;
}

SntpVerdict CheckSntpReply(const unsigned char* reply, qsizetype length, quint64 sent,
                           qint64 roundTripNs) {
    const auto discard = [](const QString& why) {
        return SntpVerdict{SntpVerdict::Discard, 0, why};
    };
    const auto fail = [](const QString& why) { return SntpVerdict{SntpVerdict::Fail, 0, why}; };
    // Until the originate timestamp matches, a faulty datagram is only discarded, and exchange
    // keeps waiting for the real reply.
    if (length < PacketSize)
        return discard(QStringLiteral("too short (%1 bytes)").arg(length));
    const int leap = reply[0] >> 6;
    const int version = (reply[0] >> 3) & 7;
    const int mode = reply[0] & 7;
    const int stratum = reply[1];
    if (mode != ModeServer)
        return discard(QStringLiteral("mode %1, not a server's reply").arg(mode));
    if (version < 1 || version > 4)
        return discard(QStringLiteral("unknown version %1").arg(version));
    if (readTimestamp(reply + 24) != sent)
        return discard(QStringLiteral("originate timestamp does not match the request"));

    // The reply answers our request: what it says stands.
    if (stratum == 0)
        return fail(
            QStringLiteral("refused the request (kiss-o'-death%1)").arg(kissCode(reply + 12)));
    // Leap indicator 3 is the alarm state: the server's clock is not synchronised.
    if (leap == 3)
        return fail(QStringLiteral("is not synchronised"));
    // Strata above 15 mark an unsynchronised server.
    if (stratum > 15)
        return fail(QStringLiteral("has an invalid stratum %1").arg(stratum));
    const quint64 received = readTimestamp(reply + 32);
    const quint64 transmitted = readTimestamp(reply + 40);
    if (transmitted == 0)
        return fail(QStringLiteral("sent no transmit timestamp"));

    // RFC 4330's offset, applied to the moment of arrival:
    //   T4 + ((T2 - T1) + (T3 - T4)) / 2 = T3 + ((T4 - T1) - (T3 - T2)) / 2.
    // T4 - T1 is taken on the monotonic timer, so a step of the local clock
    // during the exchange cannot bias it. A server that sends before it
    // received, or claims to have held the request longer than the whole
    // round trip, gives nonsense, which must not move the clock.
    if (roundTripNs < 0)
        return fail(QStringLiteral("answered before it was asked"));
    // A zero receive timestamp gives no holding time, so the server is taken to have held the
    // request for none.
    const qint64 serverBusyNs = received ? ntpIntervalNs(received, transmitted) : 0;
    if (serverBusyNs < 0)
        return fail(QStringLiteral("sent a reply that leaves before the request arrived"));
    // A millisecond of grace for the timestamps' rounding.
    const qint64 delayNs = roundTripNs - serverBusyNs;
    // Example: a round trip of 10 ms with a claimed hold of 10.5 ms fails; a hold of 10.8 ms on a
    // 10 ms trip is within the grace.
    if (delayNs < -1000000)
        return fail(QStringLiteral("claims to have held the request longer than the round trip"));
    const qint64 t3 = ntpToUnixMs(transmitted);
    // A time this early cannot be right, so it must not move the clock.
    if (t3 < BuildDateUtcMs())
        return fail(QStringLiteral("gives a time before this program was built"));
    // Half the delay, in milliseconds: a 40 ms round trip with 2 ms of server hold gives a 38 ms
    // delay, so 19 ms is added to T3. A negative delay within the grace adds nothing.
    return SntpVerdict{SntpVerdict::Ok, t3 + qMax<qint64>(0, delayNs) / 2000000, QString()};
}

TimeResult GetTimeFromHost(const QString& host, quint16 port, int timeoutMs) {
    // One deadline covers the lookup and every exchange. A negative time-out becomes 0, which is
    // already expired.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    const QString name = host.trimmed();
    if (name.isEmpty())
        return TimeResult{false, 0, QStringLiteral("No time server given")};

    TimeResult result;
    std::vector<Address> addresses;
    if (!resolve(name, port, deadline, addresses, result.error))
        return result;
    // Tries addresses in getaddrinfo's order until one gives Done. If every one says TryNext,
    // result keeps the last one's error.
    for (const Address& address : addresses) {
        if (exchange(address, deadline, result) == Outcome::Done)
            break;
    }
    return result;
}

TimeResult SntpTimeClient::GetTimeFromHost(const QString& host) {
    // m_port 0 means the WENDREL_NTP_PORT environment variable when it holds 1 to 65535, and 123
    // otherwise; the variable is read again on each call.
    quint16 port = m_port;
    if (port == 0) {
        bool valid = false;
        const uint fromEnv = qEnvironmentVariable("WENDREL_NTP_PORT").toUInt(&valid);
        port = valid && fromEnv > 0 && fromEnv <= 65535 ? static_cast<quint16>(fromEnv) : 123;
    }
    return ::GetTimeFromHost(host, port, m_timeoutMs);
}

namespace {
SntpTimeClient defaultClient;
TimeClient* current = &defaultClient;
} // namespace

TimeClient& TheTimeClient() {
    return *current;
}

void setTimeClient(TimeClient* client) {
    // A null pointer brings back the default SNTP client.
    current = client ? client : &defaultClient;
}
