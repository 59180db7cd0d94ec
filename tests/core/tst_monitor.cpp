#include "CoreState.h"
#include "LineDoubles.h"
#include "Namespace.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "core/Dialogs.h"
#include "core/Dialup.h"
#include "core/Monitor.h"
#include "core/Programs.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"

#include <QtTest>

namespace {

const QString NoZoneClosed =
    "There is no timezone defined for the current time. Session has been closed.";
const QString NoZoneCannotOpen =
    "There is no timezone defined for the current time. Session cannot be opened.";
const QString DialUpDisabled = "Dial-up access has been disabled until you login to Wendrel.";
const QString ClosedWhileOnline =
    "Manually closing a session whilst online will disable auto online detection.\rTo re-enable "
    "auto online detection, select it from the file menu or by right clicking on the system tray "
    "icon.";

// The login dialog logs the user in, as if the password had been typed.
class LoggingInDialogs final : public DialogHost {
public:
    LoggingInDialogs() { setDialogHost(this); }
    ~LoggingInDialogs() override { setDialogHost(nullptr); }
    void ShowDialog(DialogId id) override {
        shown << int(id);
        if (id == DialogId::Login)
            LoggedIn = true;
    }
    bool NoDialogOpen() const override { return true; }
    QList<int> shown;
};

// Starts nothing; records each program asked for.
class RecordingLauncher final : public ProcessLauncher {
public:
    RecordingLauncher() { setProcessLauncher(this); }
    ~RecordingLauncher() override { setProcessLauncher(nullptr); }
    std::unique_ptr<LaunchedProcess> start(const QString& FileName, const QString&) override {
        started << FileName;
        return nullptr;
    }
    void reapOrphans() override {}
    bool hasOrphans() const override { return false; }
    QStringList started;
};

// ---- the copy that runs inside a private network namespace ----

const char kTunChildVariable[] = "WENDREL_MONITOR_TUN_CHILD";

// A session watched on the kernel's own ppp0 (a tun device) as the monitor
// watches it: the line's state after each step on stdout.
int runTunChild(const QString& homeDir) {
    QTextStream out(stdout);
    const auto say = [&](const char* key, const QString& value) {
        out << key << '=' << value << Qt::endl;
    };
    auto store = RegistryStore::open(homeDir + "/wendrel.db").store;
    RegistryObject = store.get();
    QuietSettings();
    OnlineDetection = true;
    FakeClock clock(QDateTime(QDate(2026, 3, 16), QTime(12, 0), QTimeZone::utc()));
    RecordingMessages messages;
    RecordingMainWindow mainWindow;
    writeTariffedUser();
    SysfsDialupLine line(QStringLiteral("/sys/class/net"), {homeDir}, {QStringLiteral("ppp*")});
    setDialupLine(&line);
    const auto pollAndTick = [&] {
        ConnectionPoll();
        SessionTick();
    };

    pollAndTick();
    say("noLine", QString::number(SessionOpen));
    TunLine tun;
    if (!tun.isOpen()) {
        say("error", tun.error());
        return 2;
    }
    pollAndTick();
    say("down", QString::number(SessionOpen));
    if (!tun.setUp()) {
        say("error", "ip link set ppp0 up");
        return 2;
    }
    pollAndTick();
    say("up", QString::number(SessionOpen));
    for (int i = 0; i < 20; ++i) { // ten seconds of ticks, a poll every fourth
        clock.advanceMs(500);
        if (i % 4 == 3)
            ConnectionPoll();
        SessionTick();
    }
    say("stillOpen", QString::number(SessionOpen));
    tun.close();
    pollAndTick();
    say("gone", QString::number(SessionOpen));
    const QDate day(2026, 3, 16);
    say("sessions", QString::number(sessionsOn(day)));
    say("record", QStringList{sessionField(day, 1, sfStartTime), sessionField(day, 1, sfEndTime),
                              sessionField(day, 1, sfTimeOnline), sessionField(day, 1, sfCost)}
                      .join(','));
    say("boxes", messages.texts().join('|'));
    setDialupLine(nullptr);
    RegistryObject = nullptr;
    return 0;
}

} // namespace

class TestMonitor : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<FakeLine> line;
    std::unique_ptr<FakeTimeClient> timeServer;
    std::unique_ptr<RecordingMainWindow> mainWindow;
    std::unique_ptr<LoggingInDialogs> dialogs;
    int halfSeconds = 0;

    void pollAndTick() {
        ConnectionPoll();
        SessionTick();
    }
    // The two timers for a while: a tick every 500 ms, a poll every 2 s.
    void run(int seconds) {
        for (int i = 0; i < seconds * 2; ++i) {
            clock->advanceMs(500);
            if (++halfSeconds % 4 == 0)
                ConnectionPoll();
            SessionTick();
            QVERIFY(mainWindow->timerOn);
        }
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        QuietSettings();
        OnlineDetection = true;
        clock = std::make_unique<FakeClock>(
            QDateTime(QDate(2026, 3, 16), QTime(12, 0), QTimeZone::utc()));
        messages = std::make_unique<RecordingMessages>();
        line = std::make_unique<FakeLine>();
        timeServer = std::make_unique<FakeTimeClient>();
        mainWindow = std::make_unique<RecordingMainWindow>();
        dialogs = std::make_unique<LoggingInDialogs>();
        writeTariffedUser();
    }
    void cleanup() {
        CloseSession();
        dialogs.reset();
        mainWindow.reset();
        timeServer.reset();
        line.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    void aSessionFollowsTheLine() {
        pollAndTick();
        QVERIFY(!SessionOpen);

        line->setState(DialupConnected);
        ConnectionPoll();
        QVERIFY(!SessionOpen);
        SessionTick();
        QVERIFY(SessionOpen);
        QVERIFY(mainWindow->timerOn);

        run(60);
        QVERIFY(SessionOpen);
        QCOMPARE(SessionSeconds, 61);

        line->drop();
        ConnectionPoll();
        QVERIFY(SessionOpen); // until the next tick
        SessionTick();
        QVERIFY(!SessionOpen);
        run(5);
        QVERIFY(!SessionOpen);

        const QDate day(2026, 3, 16);
        QCOMPARE(sessionsOn(day), 1);
        QCOMPARE(sessionField(day, 1, sfStartTime), "12:00:00");
        QCOMPARE(sessionField(day, 1, sfEndTime), "12:01:00");
        QCOMPARE(sessionField(day, 1, sfTimeOnline), "61");
        QCOMPARE(SafeStrToFloat(sessionField(day, 1, sfCost)), 0.61); // 0.6 a minute
        QVERIFY(messages->texts().isEmpty());
    }

    // After any hang-up the line may read as up for a poll or two; that is
    // the old call, not a new one.
    void noSessionOpensUntilTheLineWasSeenDown() {
        line->setState(DialupConnected);
        pollAndTick();
        QVERIFY(SessionOpen);
        // An alarm's hang-up closes the session at once.
        HangUpAllConnections();
        CloseSession();
        run(6);
        QVERIFY(!SessionOpen);
        QCOMPARE(sessionsOn(QDate(2026, 3, 16)), 1);

        line->drop();
        pollAndTick();
        line->setState(DialupConnected);
        pollAndTick();
        QVERIFY(SessionOpen);
        QCOMPARE(sessionsOn(QDate(2026, 3, 16)), 2);
    }

    void dialingWhileLoggedOutIsHungUp() {
        LoggedIn = false;
        DisableDialUp = true;
        line->setState(DialupDialling);
        messages->whileOpen = [&](const RecordingMessages::Box&) {
            QVERIFY(mainWindow->timerOn); // ticks go on inside the box
            SessionTick();
        };
        pollAndTick();
        QCOMPARE(line->hungUp, QStringList{"ppp0"});
        QCOMPARE(messages->texts(), QStringList{DialUpDisabled});
        QCOMPARE(dialogs->shown, QList<int>{int(DialogId::Login)});
        QVERIFY(LoggedIn);
        QVERIFY(mainWindow->timerOn);

        // Logged in now, but the call that was refused must not become a
        // session while it still reads as up.
        line->setState(DialupConnected);
        run(4);
        QVERIFY(!SessionOpen);
        QCOMPARE(messages->boxes.size(), 1);
    }

    // The zone ends under the open session: closed and said once; the tick
    // inside the box tries to open again and says that once too.
    void aSessionOutOfEveryZoneIsClosed() {
        writeTariffedUser(12 * 60, 12 * 60 + 10);
        line->setState(DialupConnected);
        pollAndTick();
        QVERIFY(SessionOpen);
        int nestedTicks = 0;
        messages->whileOpen = [&](const RecordingMessages::Box& box) {
            if (box.text != NoZoneClosed)
                return;
            QVERIFY(mainWindow->timerOn);
            for (int i = 0; i < 3; ++i, ++nestedTicks)
                SessionTick();
        };
        clock->setLocal(QDate(2026, 3, 16), QTime(12, 11, 0));
        SessionTick();
        QVERIFY(nestedTicks >= 3);
        QVERIFY(!SessionOpen);
        QCOMPARE(messages->texts(), QStringList({NoZoneClosed, NoZoneCannotOpen}));
        QVERIFY(mainWindow->timerOn);
        run(5);
        QCOMPARE(messages->boxes.size(), 2);
        QCOMPARE(sessionsOn(QDate(2026, 3, 16)), 1);
    }

    // "AutoHangupConnection" with 1000 bytes in 30 minutes; traffic in
    // bytes added every 10 minutes, and a counter reset (a re-created line)
    // after the first 5 minutes where asked.
    void idleLine_data() {
        QTest::addColumn<int>("bytesPerTenMinutes");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("hungUp");
        QTest::newRow("no traffic") << 0 << false << true;
        QTest::newRow("1000 bytes in 30 minutes") << 333 << false << true;
        QTest::newRow("busy line") << 2000 << false << false;
        QTest::newRow("busy after a counter reset") << 2000 << true << false;
    }
    void idleLine() {
        QFETCH(int, bytesPerTenMinutes);
        QFETCH(bool, reset);
        QFETCH(bool, hungUp);
        AutoHangupConnection = true;
        HangupTime = 30;
        HangupMinimumBytes = 1000;
        line->bytes = {50'000, 10'000};
        line->setState(DialupConnected);
        pollAndTick();
        QVERIFY(SessionOpen);
        for (int second = 1; second <= 1810; ++second) {
            clock->advanceSecs(1);
            if (reset && second == 300)
                line->bytes = {0, 0};
            if (second % 600 == 0)
                line->bytes.received += quint64(bytesPerTenMinutes);
            if (second % 2 == 0)
                ConnectionPoll();
            SessionTick();
        }
        QCOMPARE(!line->hungUp.isEmpty(), hungUp);
        QVERIFY(SessionOpen); // closed only once the line drops
        if (hungUp) {
            line->drop();
            pollAndTick();
            QVERIFY(!SessionOpen);
        }
    }

    // One attempt per session, at the first tick on a full connection.
    void theClockIsCorrectedOncePerSession() {
        AutoClockCorrect = true;
        NTPClockServer = "time.example";
        timeServer->answer = {false, 0, "No answer"};
        const ExpectedWarning noTime("wendrel.clock",
                                     QRegularExpression("^No time from time[.]example"));
        line->setState(DialupAuthenticating);
        ModemDetectionType = RasTestPasswordCheck;
        pollAndTick();
        QVERIFY(SessionOpen);
        QVERIFY(timeServer->hosts.isEmpty());
        line->setState(DialupConnected);
        run(10);
        QCOMPARE(timeServer->hosts, QStringList{"time.example"});
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(messages->beeps, 1);

        line->drop();
        pollAndTick();
        line->setState(DialupConnected);
        run(4);
        QCOMPARE(timeServer->hosts.size(), 2);
    }

    // A store that refuses writes (a full disk) makes every pricing tick
    // fail: told once in plain words, the tick timer runs again each time,
    // and the record catches up once it can be written.
    void aRefusedWriteInTheTickIsToldOnce() {
        line->setState(DialupConnected);
        pollAndTick();
        QVERIFY(SessionOpen);
        {
            RefusedWrites refused(db->store());
            run(5);
            QCOMPARE(messages->boxes.size(), 1);
            QCOMPARE(messages->boxes[0].type, MsgDlgType::Error);
            QVERIFY2(messages->boxes[0].text.startsWith("Wendrel can't write to its database, " +
                                                        db->store().filePath() + ": "),
                     qPrintable(messages->boxes[0].text));
            QVERIFY(mainWindow->timerOn);
            QVERIFY(SessionOpen);
        }
        run(1);
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(sessionField(QDate(2026, 3, 16), 1, sfEndTime), "12:00:06");
    }

    // The box that says the store refuses writes stays open while the
    // session goes on: the ticks run behind it (in the box's loop, which
    // runs the tick only while its timer is on), and once the store takes
    // writes again the record catches up with the session while the box is
    // still up. The line then drops behind the box: the session closes with
    // its true time and cost recorded.
    void theRecordCatchesUpBehindTheUnwritableBox() {
        const QDate day(2026, 3, 16);
        line->setState(DialupConnected);
        pollAndTick();
        run(8);
        QCOMPARE(sessionField(day, 1, sfTimeOnline), "9");

        auto refused = std::make_unique<RefusedWrites>(db->store());
        int nestedTicks = 0;
        int secondsInBox = 0;
        QString onlineInBox, costInBox;
        const auto boxLoop = [&](int halfSecondsToRun) {
            for (int i = 0; i < halfSecondsToRun; ++i) {
                clock->advanceMs(500);
                if (++halfSeconds % 4 == 0)
                    ConnectionPoll();
                if (mainWindow->timerOn) {
                    ++nestedTicks;
                    SessionTick();
                }
            }
        };
        messages->whileOpen = [&](const RecordingMessages::Box&) {
            boxLoop(40); // 20 s refused
            refused.reset();
            boxLoop(28); // to 12:00:43
            secondsInBox = SessionSeconds;
            onlineInBox = sessionField(day, 1, sfTimeOnline);
            costInBox = sessionField(day, 1, sfCost);
            line->drop();
            boxLoop(4);
        };
        clock->advanceSecs(1); // a new second: this tick has texts to write
        SessionTick();

        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY(messages->boxes[0].text.startsWith("Wendrel can't write to its database, "));
        QVERIFY(nestedTicks >= 70);
        QCOMPARE(secondsInBox, 44);
        QCOMPARE(onlineInBox, "44");
        QCOMPARE(SafeStrToFloat(costInBox), 0.44);
        QVERIFY(!SessionOpen);
        QVERIFY(mainWindow->timerOn);
        QCOMPARE(sessionsOn(day), 1);
        QCOMPARE(sessionField(day, 1, sfTimeOnline), QString::number(SessionSeconds));
        QCOMPARE(sessionField(day, 1, sfCost), FloatToStr(SessionCost));
        QVERIFY(SessionSeconds >= 44);
        QCOMPARE(sessionField(day, 1, sfEndTime), "12:00:45");
    }

    // A closing whose record the store refuses (here one from outside the
    // tick, as an alarm's or the account window's, with the tick timer
    // running) finishes before it says so: behind that box the store takes
    // writes again, the line is still up, and the session that opens there
    // keeps its floating window and its programs when the box closes.
    void aClosingToldOfARefusedRecordLeavesTheNextSessionAlone() {
        RecordingFloating floating;
        RecordingLauncher launcher;
        ShowFloatingWindow = true;
        ProgramRunOnFullConnect = false;
        WriteRegInteger("NumberOfPrograms", "User1", 1);
        WriteRegString("Filename", "User1\\Programs1", "/opt/mail/fetch");
        WriteRegBool("AutoProgramClose", "User1\\Programs1", true);
        line->setState(DialupConnected);
        pollAndTick();
        run(3);
        QVERIFY(SessionOpen && floating.shown);

        auto refused = std::make_unique<RefusedWrites>(db->store());
        bool hiddenAtBox = false;
        bool openedBehind = false;
        messages->whileOpen = [&](const RecordingMessages::Box&) {
            hiddenAtBox = !SessionOpen && !floating.shown;
            refused.reset();
            run(4);
            openedBehind = SessionOpen;
        };
        clock->advanceSecs(1);
        CloseSession();

        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY(hiddenAtBox); // the closing had finished
        QVERIFY(openedBehind);
        QVERIFY(SessionOpen);
        QVERIFY(floating.shown);
        QCOMPARE(launcher.started, QStringList({"/opt/mail/fetch", "/opt/mail/fetch"}));
        QVERIFY(ProgramsRunning);
        QCOMPARE(sessionsOn(QDate(2026, 3, 16)), 2);
    }

    // With "ProgramRunOnFullConnect" (the default) the session's programs
    // start once the line is fully up, and once a session; without it, at
    // the opening while the line still dials.
    void programsStartOnTheFullConnection_data() {
        QTest::addColumn<bool>("onFullConnect");
        QTest::newRow("on full connect") << true;
        QTest::newRow("at the opening") << false;
    }
    void programsStartOnTheFullConnection() {
        QFETCH(bool, onFullConnect);
        QVERIFY(ProgramRunOnFullConnect); // the default
        ProgramRunOnFullConnect = onFullConnect;
        WriteRegInteger("NumberOfPrograms", "User1", 1);
        WriteRegString("Filename", "User1\\Programs1", "/opt/mail/fetch");
        RecordingLauncher launcher;
        line->setState(DialupDialling); // "On modem dial": a session already
        pollAndTick();
        QVERIFY(SessionOpen);
        run(3);
        QCOMPARE(launcher.started, onFullConnect ? QStringList() : QStringList{"/opt/mail/fetch"});
        line->setState(DialupConnected);
        run(5);
        QCOMPARE(launcher.started, QStringList{"/opt/mail/fetch"});
    }

    void openingByHand() {
        // No zone in force: nothing opens, and automatic opening stays on.
        writeTariffedUser(8 * 60, 9 * 60);
        OpenSessionByHand();
        QVERIFY(!SessionOpen);
        QVERIFY(!ManualSessionOpen);
        QCOMPARE(messages->texts(), QStringList{NoZoneCannotOpen});

        writeTariffedUser();
        OpenSessionByHand();
        QVERIFY(SessionOpen);
        QVERIFY(ManualSessionOpen);
        run(4); // the line is down, but a session opened by hand stays
        QVERIFY(SessionOpen);
    }

    void closingByHand_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("line down") << false;
        QTest::newRow("line up") << true;
    }
    void closingByHand() {
        QFETCH(bool, online);
        OpenSessionByHand();
        QVERIFY(SessionOpen);
        if (online)
            line->setState(DialupConnected);
        CloseSessionByHand();
        QVERIFY(!SessionOpen);
        QCOMPARE(OnlineDetection, !online);
        QCOMPARE(ManualSessionOpen, online);
        QCOMPARE(messages->texts(), online ? QStringList{ClosedWhileOnline} : QStringList{});
        run(4);
        QVERIFY(!SessionOpen);
    }

    // The kernel's own line: a tun device named ppp0 in a private network
    // namespace, down, up and gone.
    void realLineInNetworkNamespace() {
        if (const QString missing = namespaceUnavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const NetworkNamespace ns(QStringLiteral("wendrel-mon"));
        if (!ns.added())
            QSKIP(qPrintable("cannot add a network namespace: " + ns.error()));

        const NamespaceChildResult child =
            runInNamespace(ns, {kTunChildVariable, db->home().path()});
        QVERIFY2(child.succeeded, qPrintable(child.output + child.errors));
        const QMap<QString, QString> seen = child.values();
        QCOMPARE(seen.value("noLine"), "0");
        QCOMPARE(seen.value("down"), "0");
        QCOMPARE(seen.value("up"), "1"); // one poll and one tick
        QCOMPARE(seen.value("stillOpen"), "1");
        QCOMPARE(seen.value("gone"), "0");
        QCOMPARE(seen.value("sessions"), "1");
        QCOMPARE(seen.value("record"), "12:00:00,12:00:10,11,0.11");
        QCOMPARE(seen.value("boxes"), "");
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kTunChildVariable))
        return runTunChild(qEnvironmentVariable(kTunChildVariable));
    TestMonitor test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_monitor.moc"
