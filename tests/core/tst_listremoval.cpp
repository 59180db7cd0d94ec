// Removing an alarm or a program while a session runs: the run-time state
// the session keeps by item number (alarm firing counts, started processes)
// must move with its item.
#include "CoreState.h"
#include "LineDoubles.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "core/Alarms.h"
#include "core/Programs.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>

namespace {

// A session-time alarm of Minutes, appended to user 1.
void addTimeAlarm(int Minutes, bool HangUp) {
    int count = 0;
    ReadRegInteger("NumberOfAlarms", "User1", count);
    const QString key = "User1\\Alarm" + QString::number(++count);
    WriteRegInteger("Use TimeZone", key, 0);
    WriteRegInteger("Days", key, 255);
    WriteRegInteger("AlarmType", key, 0);
    WriteRegInteger("AllowanceTime", key, Minutes);
    WriteRegInteger("HangUpPhone", key, HangUp ? 1 : 0);
    WriteRegString("TotalCost", key, "0");
    WriteRegString("AlarmWaveFile", key, "None");
    WriteRegInteger("NumberOfAlarms", "User1", count);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Notes its pid, then beats until SIGTERM, which it notes too. The shell
// runs the trap between two beats, so two beats after a signal was sent the
// note is surely there.
const QByteArray WaitingScript = "#!/bin/sh\n"
                                 "trap 'echo term > \"$0.term\"; exit 0' TERM\n"
                                 "echo $$ > \"$0.pid\"\n"
                                 "while :; do echo . >> \"$0.beat\"; sleep 0.05; done\n";

} // namespace

class TestListRemoval : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingMainWindow> mainWindow;
    std::unique_ptr<FakeLine> line;
    QList<qint64> started;

    void tick() {
        if (!SessionOpen)
            return;
        CurrentTimeZone = DetermineCurrentTimeZone();
        UpdateSessionInformation();
        CheckAlarms();
    }
    void tickAtMinute(int Minute) {
        clock->set(
            QDateTime(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc()).addSecs(Minute * 60 + 1));
        tick();
    }
    QStringList alarmKeysAllowance() {
        QStringList allowances;
        int count = 0;
        ReadRegInteger("NumberOfAlarms", "User1", count);
        for (int i = 1; i <= count; ++i) {
            int minutes = -1;
            ReadRegInteger("AllowanceTime", "User1\\Alarm" + QString::number(i), minutes);
            allowances << QString::number(minutes);
        }
        return allowances;
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        ModemCorrectionFactor = 0;
        PlaySoundOnConnect = PlaySoundOnDisconnect = false;
        ProgramRunOnFullConnect = false;
        clock = std::make_unique<FakeClock>(); // 15 March 2026, 12:00
        messages = std::make_unique<RecordingMessages>();
        mainWindow = std::make_unique<RecordingMainWindow>(false);
        line = std::make_unique<FakeLine>();
        line->setState(DialupConnected);
        writeTariffedUser();
    }
    void cleanup() {
        if (SessionOpen)
            CloseSession();
        for (qint64 pid : std::as_const(started)) {
            siginfo_t info{};
            // Only while uncollected is the pid surely still the script's.
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        started.clear();
        line.reset();
        mainWindow.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // Alarm 1 fires at one and two minutes; alarm 2, five minutes with a
    // hang-up, has not fired yet. Removing alarm 1 must not hand its count
    // (3) to alarm 2, which would then wait for fifteen minutes.
    void aRemovedAlarmLeavesTheOthersTheirFiringCounts() {
        addTimeAlarm(1, false);
        addTimeAlarm(5, true);
        OpenSession();
        QVERIFY(SessionOpen);
        tickAtMinute(1);
        tickAtMinute(2);
        QCOMPARE(messages->boxes.size(), 2);

        QVERIFY(RemoveAlarm(1));
        QCOMPARE(alarmKeysAllowance(), QStringList{"5"});
        QCOMPARE(NumberOfAlarms, 1);
        tickAtMinute(5);
        QCOMPARE(messages->texts().value(2), "You have been online for 00:05. Limit exceeded!");
        QCOMPARE(line->hungUp, QStringList{"ppp0"});
        QVERIFY(!SessionOpen);
    }

    // Each alarm keeps its count whichever one goes; a number outside the
    // list changes nothing.
    void theCountsMoveWithTheirAlarms_data() {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("allowances");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("first") << 1 << QStringList{"20", "30"} << QList<int>{12, 13};
        QTest::newRow("middle") << 2 << QStringList{"10", "30"} << QList<int>{11, 13};
        QTest::newRow("last") << 3 << QStringList{"10", "20"} << QList<int>{11, 12};
        QTest::newRow("none 0") << 0 << QStringList{"10", "20", "30"} << QList<int>{11, 12, 13};
        QTest::newRow("none 4") << 4 << QStringList{"10", "20", "30"} << QList<int>{11, 12, 13};
    }
    void theCountsMoveWithTheirAlarms() {
        QFETCH(int, removed);
        QFETCH(QStringList, allowances);
        QFETCH(QList<int>, counts);
        for (int minutes : {10, 20, 30})
            addTimeAlarm(minutes, false);
        AlarmFireCount = {1, 11, 12, 13};
        QCOMPARE(RemoveAlarm(removed), removed >= 1 && removed <= 3);
        QCOMPARE(alarmKeysAllowance(), allowances);
        QCOMPARE(AlarmFireCount.mid(1), counts);
    }

    // Programs 1 and 3 are to be closed at the session's end, program 2 not.
    // Whichever is removed during the session, exactly the processes of 1
    // and 3 are told to quit: each by its own flag.
    void aRemovedProgramLeavesEachProcessItsOwnFlag_data() {
        QTest::addColumn<int>("removed");
        QTest::newRow("first") << 1;
        QTest::newRow("middle") << 2;
        QTest::newRow("last") << 3;
    }
    void aRemovedProgramLeavesEachProcessItsOwnFlag() {
        QFETCH(int, removed);
        const bool autoClose[] = {true, false, true};
        QStringList scripts;
        for (int i = 1; i <= 3; ++i) {
            const QString path = db->home().file(QString("program%1.sh").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(WaitingScript);
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            const QString key = "User1\\Programs" + QString::number(i);
            WriteRegString("Filename", key, path);
            WriteRegBool("AutoProgramClose", key, autoClose[i - 1]);
            scripts << path;
        }
        WriteRegInteger("NumberOfPrograms", "User1", 3);

        RunSessionPrograms();
        for (const QString& script : scripts) {
            QTRY_VERIFY(!readFile(script + ".pid").isEmpty());
            started << readFile(script + ".pid").toLongLong();
        }
        QVERIFY(RemoveProgram(removed));
        QCOMPARE(NumberOfPrograms, 2);
        CloseSessionPrograms();

        QTRY_VERIFY(QFile::exists(scripts[0] + ".term"));
        QTRY_VERIFY(QFile::exists(scripts[2] + ".term"));
        const qint64 beats = QFileInfo(scripts[1] + ".beat").size();
        QTRY_VERIFY(QFileInfo(scripts[1] + ".beat").size() >= beats + 4);
        QVERIFY(!QFile::exists(scripts[1] + ".term"));
        QVERIFY(::kill(pid_t(started[1]), 0) == 0);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestListRemoval)
#include "tst_listremoval.moc"
