/*
 * Tests GetTimeFromHost against a fake server that answers one UDP request on a loopback port from
 * its own thread, and CheckSntpReply directly with round trips no socket gives. A FakeServer is
 * built with a reply function. goodReply makes a valid server answer that echoes the request's
 * transmit timestamp as originate, and faultyReply spoils one field, so each rejection can be
 * matched by a piece of the error text. Further tests cover timeouts against a bound but silent
 * socket, how the server is named in messages, unresolvable hosts, the port taken from
 * WENDREL_NTP_PORT, the build date, and a ChronyServer when one can run.
 */
#include "ProgramWarnings.h"
#include "platform/TimeClient.h"

#include "ChronyServer.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Seconds from the NTP epoch, 1900-01-01, to the Unix epoch, 1970-01-01.
constexpr qint64 NtpToUnixSecs = 2208988800LL;

// Whole seconds go in the top 32 bits, masked so dates after the 2036 wrap fold back to small
// values. The millisecond remainder is scaled to a 32-bit fraction, rounded up. Example: 250 ms
// gives (250 << 32 + 999) / 1000 = 1073741824, a quarter of 2^32.
quint64 toNtp(qint64 unixMs) {
    const quint64 secs = static_cast<quint64>(unixMs / 1000 + NtpToUnixSecs) & 0xffffffffu;
    const quint64 frac = ((static_cast<quint64>(unixMs % 1000) << 32) + 999) / 1000;
    return secs << 32 | frac;
}

// Writes v big-endian into eight bytes starting at at: the loop fills from the last byte
// backwards, shifting v right by 8 each step.
void putTimestamp(QByteArray& packet, int at, quint64 v) {
    for (int i = 7; i >= 0; --i, v >>= 8)
        packet[at + i] = static_cast<char>(v & 0xff);
}

qint64 msOf(const QDateTime& when) {
    return when.toMSecsSinceEpoch();
}

// A well-formed server reply to the request: version 4, stratum 2, the
// request's transmit timestamp echoed as originate.
QByteArray goodReply(const QByteArray& request, qint64 receivedMs, qint64 transmittedMs) {
    QByteArray reply(48, '\0');
    // Leap indicator 0 in the top two bits, version 4 in bits 3 to 5, mode 4 (server) in the low
    // three bits; byte 1 is the stratum.
    reply[0] = static_cast<char>((4 << 3) | 4);
    reply[1] = 2;
    reply.replace(12, 4, "TEST");
    // Bytes 40 to 47 of the request, its transmit timestamp, become the originate field at 24,
    // which the client matches against what it sent. Receive time goes at 32, transmit time at 40.
    reply.replace(24, 8, request.mid(40, 8));
    putTimestamp(reply, 32, toNtp(receivedMs));
    putTimestamp(reply, 40, toNtp(transmittedMs));
    return reply;
}

int loopbackUdpSocket(sockaddr_in& bound) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bound = sockaddr_in{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        qFatal("no loopback UDP socket");
    return fd;
}

// Answers one request on a loopback port. GetTimeFromHost blocks the test's
// thread, so the server runs on a thread of its own with plain sockets.
class FakeServer {
public:
    using Reply = std::function<QByteArray(const QByteArray& request)>;

    // The socket is bound before the thread starts, so port() is valid once construction returns,
    // and a request sent early waits in the socket. With fromOtherPort the answer leaves from a
    // second socket with a different source port.
    explicit FakeServer(Reply reply, int delayMs = 0, bool fromOtherPort = false) {
        sockaddr_in bound;
        m_fd = loopbackUdpSocket(bound);
        m_port = ntohs(bound.sin_port);
        m_replyFd = fromOtherPort ? loopbackUdpSocket(bound) : m_fd;
        // The thread waits up to 5 s for one datagram, ignores anything under 48 bytes, sleeps
        // delayMs to lengthen the round trip, and sends the reply function's result to the
        // sender's address. It then ends, so each FakeServer answers at most once.
        m_thread = std::thread([this, reply, delayMs] {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 5000) != 1)
                return;
            char buffer[512];
            sockaddr_storage client{};
            socklen_t clientLength = sizeof client;
            const ssize_t n = recvfrom(m_fd, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&client), &clientLength);
            if (n < 48)
                return;
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const QByteArray answer = reply(QByteArray(buffer, static_cast<int>(n)));
            sendto(m_replyFd, answer.constData(), static_cast<size_t>(answer.size()), 0,
                   reinterpret_cast<sockaddr*>(&client), clientLength);
        });
    }
    // Joining first means the thread has finished with both sockets before they are closed; a
    // thread that got no request returns after its 5 s poll, so destruction can take that long.
    ~FakeServer() {
        m_thread.join();
        if (m_replyFd != m_fd)
            ::close(m_replyFd);
        ::close(m_fd);
    }
    // The thread uses this object's members through the captured this pointer, so the object
    // cannot be copied.
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    int m_replyFd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// Each fault spoils one thing in an otherwise good reply; badReplyFails pairs it with text
// expected in the error.
enum Fault {
    TooShort,
    ClientMode,
    Version5,
    WrongOriginate,
    FromOtherPort,
    KissOfDeath,
    Leap3,
    Stratum16,
    ZeroTransmit,
    ReceivedAfterTransmit,
    HeldLongerThanRoundTrip,
    BeforeBuildDate,
};

QByteArray faultyReply(Fault fault, const QByteArray& request) {
    // Receive and transmit both equal now, so the reply passes unless a case below changes it;
    // FromOtherPort changes nothing here, only the sending socket.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QByteArray reply = goodReply(request, now, now);
    switch (fault) {
    case TooShort:
        // 47 bytes, one short of the 48-byte minimum.
        reply.truncate(47);
        break;
    case ClientMode:
        // Mode 3 is a client's mode, not a server's.
        reply[0] = static_cast<char>((4 << 3) | 3);
        break;
    case Version5:
        reply[0] = static_cast<char>((5 << 3) | 4);
        break;
    case WrongOriginate:
        // Flips the lowest bit of the originate's last byte, so it no longer matches the request's
        // transmit timestamp.
        reply[31] = static_cast<char>(reply[31] ^ 1);
        break;
    case KissOfDeath:
        // Stratum 0 with an ASCII code in the reference field is a kiss-o'-death; the error must
        // quote the code.
        reply[1] = 0;
        reply.replace(12, 4, "RATE");
        break;
    case Leap3:
        // Leap indicator 3 marks the server's clock as unsynchronised.
        reply[0] = static_cast<char>(reply[0] | (3 << 6));
        break;
    case Stratum16:
        reply[1] = 16;
        break;
    case ZeroTransmit:
        putTimestamp(reply, 40, 0);
        break;
    case ReceivedAfterTransmit: // would shift the clock by half an hour
        putTimestamp(reply, 32, toNtp(now + 3600 * 1000));
        break;
    case HeldLongerThanRoundTrip:
        // Received 10 s before sending, far longer than the round trip the client measures over
        // loopback.
        putTimestamp(reply, 32, toNtp(now - 10 * 1000));
        break;
    case BeforeBuildDate:
        // Both timestamps one second before BuildDateUtcMs, a time the client treats as impossibly
        // early.
        putTimestamp(reply, 32, toNtp(BuildDateUtcMs() - 1000));
        putTimestamp(reply, 40, toNtp(BuildDateUtcMs() - 1000));
        break;
    case FromOtherPort:
        break;
    }
    return reply;
}

} // namespace

class TestTimeClient : public QObject {
    Q_OBJECT
private slots:
    // The fake picks the server's times; the result is the server's
    // transmit time plus half the network part of the round trip.
    void goodReplyGivesServerTime_data() {
        QTest::addColumn<QDateTime>("serverTime");
        QTest::addColumn<int>("busyMs");  // server's receive-to-transmit time
        QTest::addColumn<int>("delayMs"); // how long the fake really waits
        QTest::addColumn<int>("expectedShiftMs");

        // The 250 ms part gives the NTP fraction a non-zero value.
        const QDateTime t(QDate(2030, 6, 1), QTime(12, 0, 0, 250), QTimeZone::utc());
        QTest::newRow("immediate") << t << 0 << 0 << 0;
        // 2040 lies past the 2036 wrap, so the client must place the small masked seconds value in
        // the next NTP era.
        QTest::newRow("after the 2036 wrap")
            << QDateTime(QDate(2040, 2, 29), QTime(23, 59, 59, 500), QTimeZone::utc()) << 0 << 0
            << 0;
        // Receive equals transmit, so all 400 ms of delay count as network time and half, 200 ms,
        // is added.
        QTest::newRow("slow network") << t << 0 << 400 << 200;
        // The server reports holding the request the 400 ms it really waits, so no network time
        // remains and the shift is the 400 ms from receive to transmit.
        QTest::newRow("slow server") << t << 400 << 400 << 400;
    }
    void goodReplyGivesServerTime() {
        QFETCH(QDateTime, serverTime);
        QFETCH(int, busyMs);
        QFETCH(int, delayMs);
        QFETCH(int, expectedShiftMs);

        const qint64 t2 = msOf(serverTime);
        // The fake reports receive t2 and transmit t2 + busyMs, whatever the real time it answers.
        FakeServer server([&](const QByteArray& r) { return goodReply(r, t2, t2 + busyMs); },
                          delayMs);
        QElapsedTimer roundTrip;
        roundTrip.start();
        const TimeResult result = GetTimeFromHost("127.0.0.1", server.port(), 3000);
        const qint64 elapsed = roundTrip.elapsed();
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.error.isEmpty());
        const qint64 shift = result.serverUtcMs - t2;
        // A loaded machine wakes the fake late: that lateness is network
        // time as the client sees it, and half of it is added, no more.
        const qint64 upper =
            std::max<qint64>(expectedShiftMs + 50, busyMs + (elapsed - busyMs) / 2 + 20);
        // Up to 2 ms short is allowed for rounding. The upper bound is 50 ms above the expected
        // shift or, on a slow machine, busyMs plus half the measured round trip beyond it plus 20:
        // busy 400 with a 450 ms round trip gives 400 + 25 + 20 = 445.
        QVERIFY2(shift >= expectedShiftMs - 2 && shift < upper,
                 qPrintable(QString("shift %1 ms, expected %2 (round trip %3 ms)")
                                .arg(shift)
                                .arg(expectedShiftMs)
                                .arg(elapsed)));
    }

    void badReplyFails_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("expected"); // part of the message

        QTest::newRow("too short") << int(TooShort) << "too short";
        QTest::newRow("client mode") << int(ClientMode) << "mode 3";
        QTest::newRow("version 5") << int(Version5) << "version 5";
        QTest::newRow("wrong originate") << int(WrongOriginate) << "originate";
        // A reply from another port is not counted as the server's answer, so the failure is the
        // timeout's No answer.
        QTest::newRow("from another port") << int(FromOtherPort) << "No answer";
        QTest::newRow("kiss-o'-death") << int(KissOfDeath) << "kiss-o'-death RATE";
        QTest::newRow("leap 3") << int(Leap3) << "not synchronised";
        QTest::newRow("stratum 16") << int(Stratum16) << "stratum 16";
        QTest::newRow("zero transmit") << int(ZeroTransmit) << "transmit timestamp";
        QTest::newRow("received after transmit")
            << int(ReceivedAfterTransmit) << "leaves before the request arrived";
        QTest::newRow("held longer than the round trip")
            << int(HeldLongerThanRoundTrip) << "longer than the round trip";
        QTest::newRow("before the build date") << int(BeforeBuildDate) << "before this program";
    }
    void badReplyFails() {
        QFETCH(int, fault);
        QFETCH(QString, expected);

        // Only the FromOtherPort row makes the fake answer from a second socket.
        FakeServer server([&](const QByteArray& r) { return faultyReply(Fault(fault), r); }, 0,
                          fault == FromOtherPort);
        QElapsedTimer timer;
        timer.start();
        const TimeResult result = GetTimeFromHost("127.0.0.1", server.port(), 500);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(expected), qPrintable(result.error));
        // Every fault must end in failure within 1500 ms of a 500 ms timeout.
        QVERIFY(timer.elapsed() < 1500);
    }

    // The reply check alone, with round trips no socket gives.
    void replyCheckNeedsNoNetwork() {
        const qint64 t = msOf(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
        QByteArray request(48, '\0');
        // A known transmit timestamp that goodReply echoes as originate and the check is told to
        // expect.
        putTimestamp(request, 40, 0x1122334455667788ULL);
        const QByteArray reply = goodReply(request, t, t + 100);
        // The round trip is given in nanoseconds.
        const auto check = [&](qint64 roundTripNs) {
            return CheckSntpReply(reinterpret_cast<const unsigned char*>(reply.constData()),
                                  reply.size(), 0x1122334455667788ULL, roundTripNs);
        };
        // 300 ms round trip with the server holding 100 ms (t to t + 100) leaves 200 ms on the
        // wire.
        const SntpVerdict ok = check(300 * 1000000LL);
        QCOMPARE(ok.kind, SntpVerdict::Ok);
        QCOMPARE(ok.serverUtcMs, t + 100 + 100); // half of the 200 ms on the wire
        // Negative round trips, down to the smallest qint64, fail.
        QCOMPARE(check(-1).kind, SntpVerdict::Fail);
        QCOMPARE(check(std::numeric_limits<qint64>::min()).kind, SntpVerdict::Fail);
        QCOMPARE(check(50 * 1000000LL).kind, SntpVerdict::Fail); // held 100 ms of 50
        // An expected originate of 1 does not match the echoed one, which gives Discard rather
        // than Fail.
        QCOMPARE(CheckSntpReply(reinterpret_cast<const unsigned char*>(reply.constData()),
                                reply.size(), 1, 0)
                     .kind,
                 SntpVerdict::Discard);
    }

    void buildDateIsRecent() {
        const QDate built =
            QDateTime::fromMSecsSinceEpoch(BuildDateUtcMs(), QTimeZone::utc()).date();
        // The upper bound is tomorrow, giving a day of slack between the UTC build date and the
        // local current date.
        QVERIFY2(built >= QDate(2026, 1, 1) && built <= QDate::currentDate().addDays(1),
                 qPrintable(built.toString(Qt::ISODate)));
    }

    void silentServerTimesOut() {
        // A bound socket that never reads: the request arrives but nothing answers.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        QElapsedTimer timer;
        timer.start();
        const TimeResult result = GetTimeFromHost("127.0.0.1", silent.localPort(), 500);
        const qint64 took = timer.elapsed();
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("No answer"), qPrintable(result.error));
        // At least 450 ms shows the client waited out its 500 ms timeout, and under 1500 ms shows
        // it did not wait much longer.
        QVERIFY2(took >= 450 && took < 1500, qPrintable(QString::number(took)));
    }

    // The message names the server as host:port, IPv6 hosts in brackets.
    void messageNamesTheServer_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        QTest::newRow("IPv4") << "127.0.0.1"
                              << "127.0.0.1:%1";
        QTest::newRow("IPv6") << "::1"
                              << "[::1]:%1";
    }
    void messageNamesTheServer() {
        QFETCH(QString, host);
        QFETCH(QString, shown);
        QUdpSocket silent;
        // Skipped where the machine has no loopback for IPv6.
        if (!silent.bind(QHostAddress(host), 0))
            QSKIP("no loopback for this protocol");
        const TimeResult result = GetTimeFromHost(host, silent.localPort(), 200);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(shown.arg(silent.localPort())), qPrintable(result.error));
    }

    void unknownHostFailsQuickly() {
        QElapsedTimer timer;
        timer.start();
        // The .invalid top-level domain never resolves; the error must name the host and come
        // within 2 s.
        const TimeResult result = GetTimeFromHost("no-such-host.invalid", 123, 1000);
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains("no-such-host.invalid"));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    void defaultClientTakesPortFromEnvironment() {
        const qint64 t = msOf(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
        FakeServer server([&](const QByteArray& r) { return goodReply(r, t, t); });
        // This GetTimeFromHost takes no port, so the fake's port reaches it only through
        // WENDREL_NTP_PORT; the guard unsets it when the test ends, even after a failed check.
        qputenv("WENDREL_NTP_PORT", QByteArray::number(server.port()));
        const auto unset = qScopeGuard([] { qunsetenv("WENDREL_NTP_PORT"); });
        const TimeResult result = TheTimeClient().GetTimeFromHost("127.0.0.1");
        QVERIFY2(result.ok, qPrintable(result.error));
        // With receive and transmit both t and no delay, only half the loopback round trip is
        // added, well under 50 ms.
        QVERIFY(qAbs(result.serverUtcMs - t) < 50);
    }

    // chronyd serves this machine's clock (-x: it never sets it).
    void realServerGivesCurrentTime() {
        // A non-empty reason means ChronyServer cannot run here, and the test is skipped with that
        // reason.
        if (const QString missing = ChronyServer::unavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));

        ChronyServer chrony;
        QVERIFY2(chrony.start(), qPrintable(chrony.errorString()));
        const TimeResult result = chrony.waitUntilServing();
        QVERIFY2(result.ok, qPrintable(result.error + '\n' + chrony.output()));
        const qint64 off = result.serverUtcMs - QDateTime::currentMSecsSinceEpoch();
        // The server serves this machine's own clock, so its answer must be within 1.5 s of local
        // time.
        QVERIFY2(qAbs(off) < 1500, qPrintable(QString("%1 ms off").arg(off)));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestTimeClient)
#include "tst_timeclient.moc"
