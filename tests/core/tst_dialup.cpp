#include "ChronyServer.h"
#include "CoreState.h"
#include "LineDoubles.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Dialup.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"

#include <QtTest>

namespace {

const QString FailureText =
    "Failed to connect to internet time server. The server might be down, please check your "
    "clock correction server settings";

} // namespace

class TestDialup : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<FakeLine> line;
    std::unique_ptr<FakeTimeClient> server;

    void startClock(const QDateTime& at) {
        clock.reset();
        clock = std::make_unique<FakeClock>(at);
    }
    // Updates the open session every 30 s, so the clock-tamper guard sees no
    // step.
    void passSeconds(int seconds) {
        for (; seconds > 0; seconds -= 30) {
            clock->advanceSecs(qMin(seconds, 30));
            UpdateSessionInformation();
        }
    }
    // A session of user 1 opened at the clock's time.
    void openSession() {
        writeTariffedUser();
        OpenSession();
        QVERIFY(SessionOpen);
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        ModemCorrectionFactor = 0;
        PlaySoundOnConnect = PlaySoundOnDisconnect = false;
        CheckClockTamper = true;
        messages = std::make_unique<RecordingMessages>();
        line = std::make_unique<FakeLine>();
        server = std::make_unique<FakeTimeClient>();
        startClock(QDateTime(QDate(2026, 3, 16), QTime(12, 0), QTimeZone::utc()));
    }
    void cleanup() {
        CloseSession();
        server.reset();
        line.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // Each mode against the connections there are; expected as "mode 0,
    // mode 1, mode 2".
    void rasTest_data() {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no connection") << QList<int>{} << "000";
        QTest::newRow("dialling") << QList<int>{DialupDialling} << "010";
        QTest::newRow("between dialling and password") << QList<int>{3} << "010";
        QTest::newRow("password check") << QList<int>{DialupAuthenticating} << "110";
        QTest::newRow("connected") << QList<int>{DialupConnected} << "111";
        QTest::newRow("disconnected never counts") << QList<int>{DialupDisconnected} << "000";
        QTest::newRow("a later connection matches")
            << QList<int>{DialupDisconnected, DialupDialling, DialupConnected} << "111";
    }
    void rasTest() {
        QFETCH(QList<int>, states);
        QFETCH(QString, expected);
        for (int i = 0; i < states.size(); ++i)
            line->lines.append({QStringLiteral("ppp%1").arg(i), DialupState(states[i])});
        QString got;
        for (int mode = 0; mode <= 2; ++mode)
            got += RasTest(mode) ? '1' : '0';
        QCOMPARE(got, expected);
        QVERIFY(!RasTest(3)); // no such mode
    }

    void hangUpAllHangsUpEveryLiveConnectionAndHoldsAutoOpening() {
        HangUpAllConnections();
        QVERIFY(line->hungUp.isEmpty());
        QVERIFY(HangUpPending);

        HangUpPending = false;
        line->lines = {
            {"ppp0", DialupConnected}, {"ppp1", DialupDisconnected}, {"ppp-isp", DialupDialling}};
        HangUpAllConnections();
        QCOMPARE(line->hungUp, QStringList({"ppp0", "ppp-isp"}));
        QVERIFY(HangUpPending);
    }

    // Samples as the poll takes them: deltas are bytes since the previous
    // sample times 0.88; the first sample of a session and a counter that
    // went back (a re-created line) give 0, never a negative rate.
    void counterSamples() {
        const QList<QPair<quint64, quint64>> samples = {
            {5000, 800}, {6000, 1300}, {200, 100}, {700, 150}, {quint64(1) << 40, 150}};
        const QList<QPair<double, double>> deltas = {
            {0, 0}, {880, 440}, {0, 0}, {440, 44}, {(double(quint64(1) << 40) - 700) * 0.88, 0}};
        for (int i = 0; i < samples.size(); ++i) {
            line->bytes = {samples[i].first, samples[i].second};
            GetConnectionStats();
            QCOMPARE(ReceivedDelta, deltas[i].first);
            QCOMPARE(TransmittedDelta, deltas[i].second);
            QCOMPARE(BytesReceivedTotal, qint64(samples[i].first));
            QCOMPARE(BytesTransmittedTotal, qint64(samples[i].second));
            QVERIFY(ConnectionStatsValid);
        }
    }

    // A session open 100 s when the correction runs; the next update, 10 s
    // on, must still count 111 s online whatever the clock did.
    void clockCorrection_data() {
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<bool>("allowSet");
        QTest::addColumn<int>("setCalls");
        QTest::addColumn<bool>("failed");
        QTest::newRow("clock 90 s slow") << true << qint64(90'000) << true << 1 << false;
        QTest::newRow("clock 2 min fast") << true << qint64(-120'000) << true << 1 << false;
        QTest::newRow("within a second needs no setting")
            << true << qint64(900) << true << 0 << false;
        QTest::newRow("clock may not be set") << true << qint64(90'000) << false << 1 << true;
        QTest::newRow("server down") << false << qint64(0) << true << 0 << true;
    }
    void clockCorrection() {
        QFETCH(bool, serverAnswers);
        QFETCH(qint64, stepMs);
        QFETCH(bool, allowSet);
        QFETCH(int, setCalls);
        QFETCH(bool, failed);
        openSession();
        passSeconds(100);
        const qint64 start = SessionStartTime;
        const qint64 before = clock->nowUtcMs();

        server->answer = {serverAnswers, before + stepMs, serverAnswers ? "" : "No answer"};
        clock->allowSet = allowSet;
        std::optional<ExpectedWarning> traced;
        if (failed)
            traced.emplace("wendrel.clock",
                           QRegularExpression("^(No time from|The clock could not be set to the "
                                              "time from) time[.]example"));
        GetTimeFromServer("time.example");
        QCOMPARE(server->hosts, QStringList{"time.example"});
        QVERIFY(ClockCorrected);
        QCOMPARE(clock->setCalls.size(), setCalls);
        QCOMPARE(messages->texts(), failed ? QStringList{FailureText} : QStringList{});
        QCOMPARE(messages->beeps, failed ? 1 : 0);
        const bool stepped = setCalls == 1 && !failed;
        QCOMPARE(SessionStartTime, start + (stepped ? stepMs : 0));

        clock->advanceSecs(10);
        UpdateSessionInformation();
        QCOMPARE(SessionSeconds, 111);
        QCOMPARE(messages->beeps, failed ? 1 : 0); // the tamper guard took the step
        QCOMPARE(sessionField(SessionDate, 1, sfTimeOnline), "111");
    }

    // The record moves to the date the corrected clock shows: counted off
    // the old date (whose own sessions stay) and onto the new one.
    void correctionAcrossMidnightMovesTheSession_data() {
        QTest::addColumn<QDateTime>("opened");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<QString>("movedStart");
        QTest::newRow("forward") << QDateTime(QDate(2026, 3, 16), QTime(23, 50), QTimeZone::utc())
                                 << qint64(15 * 60'000) << "00:05:00";
        QTest::newRow("back") << QDateTime(QDate(2026, 3, 17), QTime(0, 5), QTimeZone::utc())
                              << qint64(-15 * 60'000) << "23:50:00";
    }
    void correctionAcrossMidnightMovesTheSession() {
        QFETCH(QDateTime, opened);
        QFETCH(qint64, stepMs);
        QFETCH(QString, movedStart);
        const QDate oldDate = opened.date();
        const QDate newDate = oldDate.addDays(stepMs > 0 ? 1 : -1);
        writeEarlierSessions(1, oldDate, 2);
        writeEarlierSessions(1, newDate, 4);
        startClock(opened);
        openSession();
        QCOMPARE(sessionsOn(oldDate), 3);
        passSeconds(299);

        server->answer = {true, clock->nowUtcMs() + stepMs, {}};
        GetTimeFromServer("time.example");
        QVERIFY(messages->texts().isEmpty());
        QCOMPARE(SessionDate, newDate);
        QCOMPARE(sessionsOn(oldDate), 2);
        QCOMPARE(sessionsOn(newDate), 5);
        QCOMPARE(sessionField(newDate, 5, sfStartTime), movedStart);
        QCOMPARE(sessionField(newDate, 5, sfTimeOnline), "300");
        QCOMPARE(sessionField(oldDate, 2, sfTimeOnline), "1"); // untouched

        passSeconds(60);
        CloseSession();
        QCOMPARE(sessionField(newDate, 5, sfTimeOnline), "360");
        QCOMPARE(sessionsOn(oldDate), 2);
    }

    // A move the store refuses leaves the session under its date, counted
    // once, and the user is told; the record goes on there.
    void aRefusedMoveKeepsTheSessionUnderItsDate() {
        StoreWriteSucceeded(); // nothing told yet
        const QDate oldDate(2026, 3, 16), newDate(2026, 3, 17);
        writeEarlierSessions(1, newDate, 4);
        startClock(QDateTime(oldDate, QTime(23, 50), QTimeZone::utc()));
        openSession();
        passSeconds(299);
        server->answer = {true, clock->nowUtcMs() + 15 * 60'000, {}};
        {
            RefusedWrites refused(db->store(), "NumberOfSessions");
            GetTimeFromServer("time.example");
        }
        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY(messages->boxes[0].text.startsWith("Wendrel can't write to its database"));
        QCOMPARE(SessionDate, oldDate);
        QCOMPARE(sessionsOn(oldDate), 1);
        QCOMPARE(sessionsOn(newDate), 4);
        passSeconds(1);
        QCOMPARE(sessionField(newDate, 4, sfTimeOnline), "1"); // not written over
        QCOMPARE(sessionField(oldDate, 1, sfTimeOnline), "301");
    }

    // A session opened while the store refused writes is counted nowhere
    // yet: a correction across midnight moves it without counting it off
    // its old date, and its first record that goes through counts it under
    // the new one, from its real start.
    void anUncountedSessionMovesUncounted() {
        const QDate oldDate(2026, 3, 16), newDate(2026, 3, 17);
        writeEarlierSessions(1, oldDate, 2);
        writeEarlierSessions(1, newDate, 4);
        startClock(QDateTime(oldDate, QTime(23, 50), QTimeZone::utc()));
        writeTariffedUser();
        std::optional<RefusedWrites> refused(std::in_place, db->store());
        OpenSession();
        QVERIFY(SessionOpen);
        passSeconds(299);
        server->answer = {true, clock->nowUtcMs() + 15 * 60'000, {}};
        GetTimeFromServer("time.example");
        QCOMPARE(SessionDate, newDate);
        refused.reset();
        passSeconds(1);
        QCOMPARE(sessionsOn(oldDate), 2);
        QCOMPARE(sessionsOn(newDate), 5);
        QCOMPARE(sessionField(newDate, 5, sfStartTime), "00:05:00");
        QCOMPARE(sessionField(newDate, 5, sfTimeOnline), "301");
        QCOMPARE(messages->boxes.size(), 1);
    }

    // A real time server on a loopback port; the clock double takes the
    // setting, so this machine's clock is never touched.
    void realTimeServer() {
        if (const QString missing = ChronyServer::unavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        server.reset(); // the real client

        ChronyServer chrony;
        QVERIFY2(chrony.start(), qPrintable(chrony.errorString()));
        chrony.waitUntilServing();

        qputenv("WENDREL_NTP_PORT", QByteArray::number(chrony.port()));
        const auto unset = qScopeGuard([] { qunsetenv("WENDREL_NTP_PORT"); });
        // The clock double runs an hour behind the real time.
        startClock(QDateTime::currentDateTimeUtc().addSecs(-3600));
        openSession();
        const qint64 start = SessionStartTime;
        GetTimeFromServer("127.0.0.1");
        QVERIFY2(messages->texts().isEmpty(), qPrintable(chrony.output()));
        QCOMPARE(clock->setCalls.size(), 1);
        const qint64 off = clock->setCalls[0] - QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(qAbs(off) < 1500, qPrintable(QString("%1 ms off").arg(off)));
        QVERIFY(qAbs(SessionStartTime - start - 3'600'000) < 1500);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestDialup)
#include "tst_dialup.moc"
