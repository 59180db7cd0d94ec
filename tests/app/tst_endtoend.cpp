#include "ChronyServer.h"
#include "LoopHookWindows.h"
#include "Namespace.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "app/ProgramWindows.h"
#include "core/GlobalUnit.h"
#include "core/Session.h"
#include "core/Tariff.h"
#include "monitor/MainApp.h"
#include "monitor/Password.h"
#include "monitor/PopUpMenu.h"
#include "monitor/Splash.h"
#include "monitor/TaskBarWindow.h"
#include "platform/Locale.h"
#include "platform/Sound.h"
#include "platform/TimeClient.h"
#include "setup/Wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

// The whole program, for real: started with an empty data folder under a
// private X server in a private network namespace, set up through its
// wizard, logged in, and watching a kernel line named ppp0 come and go while
// its clock is corrected from a time server on loopback. The outer test
// only builds the namespace and runs this executable again inside it.

namespace {

const char kChildVariable[] = "WENDREL_E2E_CHILD";

int secondsOfDay(const QString& text) {
    const QTime time = QTime::fromString(text, "hh:mm:ss");
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
}

// Follows the real time from an offset. Setting it moves the offset and is
// recorded; this machine's clock is never touched.
class FollowingClock final : public Clock {
public:
    explicit FollowingClock(qint64 offsetMs) : m_offset(offsetMs) { setClock(this); }
    ~FollowingClock() override { setClock(nullptr); }
    qint64 nowUtcMs() const override { return QDateTime::currentMSecsSinceEpoch() + m_offset; }
    QTimeZone zone() const override { return QTimeZone::systemTimeZone(); }
    bool setUtcMs(qint64 ms) override {
        setCalls.append(ms);
        m_offset = ms - QDateTime::currentMSecsSinceEpoch();
        return true;
    }
    QList<qint64> setCalls;

private:
    qint64 m_offset;
};

// Counts the program's own polls and ticks from now on, and notes whether a
// session was open after the first tick that followed a poll (-1: none yet).
// Connected after the program's handlers, so it sees their outcome.
class TimerWatch {
public:
    TimerWatch() {
        m_poll =
            QObject::connect(MainAppForm->RASCheckTimer(), &QTimer::timeout, [this] { ++polls; });
        m_tick = QObject::connect(MainAppForm->Timer1(), &QTimer::timeout, [this] {
            ++ticks;
            if (polls > 0 && stateAtFirstTickAfterPoll < 0)
                stateAtFirstTickAfterPoll = SessionOpen ? 1 : 0;
        });
    }
    ~TimerWatch() {
        QObject::disconnect(m_poll);
        QObject::disconnect(m_tick);
    }
    void restart() {
        polls = ticks = 0;
        stateAtFirstTickAfterPoll = -1;
    }
    int polls = 0;
    int ticks = 0;
    int stateAtFirstTickAfterPoll = -1;

private:
    QMetaObject::Connection m_poll;
    QMetaObject::Connection m_tick;
};

void saveScreenshot(QWidget* window, const QString& path) {
    if (!qEnvironmentVariableIsSet("WENDREL_SCREENSHOTS"))
        return;
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("e2e: %s was never exposed", qPrintable(window->objectName()));
    QTest::qWait(200); // let it paint
    const QRect area = window->frameGeometry().adjusted(-8, -8, 8, 8);
    const QPixmap shot =
        window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.save(path))
        qInfo("e2e: screenshot %s", qPrintable(path));
    else
        qWarning("e2e: could not save %s", qPrintable(path));
}

} // namespace

// ---- inside the namespace and the X server ----

class TestEndToEndRun : public QObject {
    Q_OBJECT
    const QString user = QStringLiteral("alice");
    const QString userPassword = QStringLiteral("pw");
    // The program's clock starts this far behind the real time, so the
    // correction from the time server has something to do.
    static constexpr qint64 ClockBehindMs = 20'000;

    std::unique_ptr<FollowingClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sounds;
    QTimer driver;
    bool wizardDriven = false;
    bool loginDriven = false;
    bool splashShown = false;
    QStringList unexpectedDialogs;

    template <typename T> static T* child(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    static void next(TWizardForm* w, int expectedPage, const RecordingMessages& messages) {
        w->Button3->click();
        QVERIFY2(w->PageControl1->currentIndex() == expectedPage,
                 qPrintable(QString("stuck on page %1: %2")
                                .arg(w->PageControl1->currentIndex())
                                .arg(messages.texts().join(" | "))));
    }

    // Every page of the wizard, as a person would fill it in.
    void driveWizard(TWizardForm* w) {
        QCOMPARE(w->PageControl1->currentIndex(), 0);
        QVERIFY(w->isVisible());
        saveScreenshot(w, "/tmp/e2e-wizard.png");
        next(w, 1, *messages);
        // The administrator.
        child<QLineEdit>(w, "PasswordText")->setText("Secret1");
        child<QLineEdit>(w, "ConfirmPasswordText")->setText("Secret1");
        next(w, 2, *messages);
        // The first user, billed monthly.
        child<QLineEdit>(w, "LoginNameText")->setText(user);
        child<QLineEdit>(w, "UserPasswordText")->setText(userPassword);
        child<QLineEdit>(w, "ConfirmUserPasswordText")->setText(userPassword);
        auto* account = child<QComboBox>(w, "AccountComboBox");
        account->setCurrentIndex(1);
        emit account->activated(1);
        next(w, 3, *messages);
        // A shipped preset.
        auto* presets = child<QTreeWidget>(w, "PresetListView");
        const auto items = presets->findItems("Standard Rate", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        presets->setCurrentItem(items.first());
        next(w, 4, *messages);
        // Reminders that this short session never reaches.
        child<QAbstractButton>(w, "TimeOnlineCheck")->click();
        child<QLineEdit>(w, "AllowanceTimeHours")->setText("1");
        child<QLineEdit>(w, "AllowanceTimeMinutes")->setText("30");
        child<QAbstractButton>(w, "SessionCostCheck")->click();
        child<QLineEdit>(w, "AllowanceEdit")->setText("5");
        next(w, 5, *messages);
        // Security: clock tampering guarded, so the correction must not be
        // taken for tampering.
        QTreeWidget* options = child<QTreeWidget>(w, "SecurityListView");
        QTreeWidgetItem* tamper = options->topLevelItem(5);
        QVERIFY(tamper);
        QCOMPARE(tamper->text(0), QString("Prevent system clock tampering"));
        QCOMPARE(tamper->data(0, Qt::UserRole).toInt(), 0);
        QTest::mouseClick(options->viewport(), Qt::LeftButton, {},
                          options->visualItemRect(tamper).center());
        QCOMPARE(tamper->data(0, Qt::UserRole).toInt(), 1);
        // The program must stay one that may be left, or ending it would
        // relaunch this executable.
        QCOMPARE(options->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 1);
        next(w, 6, *messages);
        QCOMPARE(w->Button4->text(), QString("&Finish"));
        QCOMPARE(messages->texts(), QStringList());
        // Finish opens the login dialog modally: click it from a timer of its
        // own, so the driver keeps running inside that dialog.
        QPointer<QPushButton> finish = w->Button4;
        QTimer::singleShot(0, finish, [finish] { finish->click(); });
    }

    void driveLogin(TLoginForm* form) {
        const int index = form->UserNameCombo->findText(user);
        QVERIFY2(index >= 0, qPrintable("no " + user + " in the login list"));
        QCOMPARE(form->UserNameCombo->count(), 2);
        form->UserNameCombo->setCurrentIndex(index);
        form->PasswordText->setText(userPassword);
        QPointer<QPushButton> ok = form->Button1;
        QTimer::singleShot(0, ok, [ok] { ok->click(); });
    }

    // Answers start-up's modal dialogs. A failure closes the dialog, so
    // start-up ends and the failure is reported.
    void driveModal() {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        if (auto* wizard = qobject_cast<TWizardForm*>(modal)) {
            if (wizardDriven)
                return;
            wizardDriven = true;
            driveWizard(wizard);
        } else if (auto* login = qobject_cast<TLoginForm*>(modal)) {
            if (loginDriven)
                return;
            loginDriven = true;
            driveLogin(login);
        } else if (qobject_cast<TSplashForm*>(modal)) {
            splashShown = true; // it closes itself
        } else {
            unexpectedDialogs << modal->metaObject()->className();
            QTest::qFail(qPrintable("unexpected dialog " + unexpectedDialogs.last()), __FILE__,
                         __LINE__);
        }
        if (QTest::currentTestFailed()) {
            driver.stop();
            modal->hide();
            modal->done(QDialog::Rejected);
        }
    }

    // Runs inside the program's message loop, on its real timers.
    void session() {
        driver.stop();
        QVERIFY(splashShown && wizardDriven && loginDriven);
        QVERIFY(unexpectedDialogs.isEmpty());
        QVERIFY(LoggedIn);
        QCOMPARE(LoginName, user);
        QCOMPARE(CurrentUser, 2);
        QCOMPARE(NumberOfUsers, 2);
        QVERIFY(!IsAdmin);
        QVERIFY(CheckClockTamper);
        QString preset;
        ReadRegString("CurrentTimezonePresetName", "User2", preset);
        QCOMPARE(preset, QString("Standard Rate"));
        QVERIFY(MainAppForm && TaskBarWindowForm && PopupMenuForm);
        QVERIFY(AutoClockCorrect);
        QVERIFY(SessionChargesStartTimeZone);
        NTPClockServer = QStringLiteral("127.0.0.1");

        // Loopback alone is no line: nothing can happen until the line
        // changes, so both timers come to rest with no session; the kernel's
        // own messages bring the line's coming up below.
        QTRY_VERIFY_WITH_TIMEOUT(
            !MainAppForm->Timer1()->isActive() && !MainAppForm->RASCheckTimer()->isActive(), 10000);
        QVERIFY(!SessionOpen);
        QVERIFY(!TaskBarWindowForm->isVisible());

        TunLine tun; // gone with this function, however it ends
        QVERIFY2(tun.isOpen(), qPrintable(tun.error()));
        QVERIFY(tun.setAddresses("10.77.0.1", "10.77.0.2"));
        QVERIFY(tun.setUp());
        // ip ran without the event loop: no poll or tick has seen the line yet.
        TimerWatch watch;
        QElapsedTimer sinceUp;
        sinceUp.start();
        QTRY_VERIFY_WITH_TIMEOUT(SessionOpen, 5000);
        qInfo("e2e: session opened %lld ms after ppp0 came up (%d polls, %d ticks)",
              sinceUp.elapsed(), watch.polls, watch.ticks);
        // One poll and the tick after it.
        QCOMPARE(watch.stateAtFirstTickAfterPoll, 1);
        QCOMPARE(watch.polls, 1);
        const qint64 opened = QDateTime::currentMSecsSinceEpoch();

        // The floating window shows the running cost.
        QTRY_VERIFY(TaskBarWindowForm->isVisible());
        auto* floating = child<QLabel>(TaskBarWindowForm, "TimerFloatingText");
        QTRY_VERIFY2(floating->text().contains("Cost " + FormatCurrency(SessionCost)),
                     qPrintable(floating->text()));
        qInfo("e2e: floating window \"%s\"", qPrintable(floating->text()));
        // The tray menu follows the session.
        QMenu* menu = MainAppForm->PopupMenu1();
        QVERIFY(menu->findChild<QAction*>("Closethissession1")->isEnabled());
        QVERIFY(!menu->findChild<QAction*>("Opennewsession1")->isEnabled());

        // The clock was corrected once, from the real time chronyd serves,
        // into the double.
        QTRY_VERIFY(ClockCorrected);
        QCOMPARE(clock->setCalls.size(), 1);
        const qint64 off = clock->setCalls.first() - QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(qAbs(off) < 1500, qPrintable(QString("server time %1 ms off").arg(off)));
        QCOMPARE(messages->texts(), QStringList());

        // A few seconds of session.
        QTest::qWait(3000);
        QVERIFY(SessionOpen);
        saveScreenshot(TaskBarWindowForm, "/tmp/e2e-floating.png");
        if (qEnvironmentVariableIsSet("WENDREL_SCREENSHOTS")) {
            PopupMenuForm->ShowBeside(menu);
            menu->popup(QPoint(TaskBarWindowX, 120));
            saveScreenshot(menu, "/tmp/e2e-traymenu.png");
            menu->hide();
            PopupMenuForm->CloseBanner();
        }
        QVERIFY(SessionOpen);

        // The line goes: the session closes within one poll and one tick.
        tun.close();
        watch.restart();
        sinceUp.restart();
        QTRY_VERIFY_WITH_TIMEOUT(!SessionOpen, 5000);
        const qint64 lasted = QDateTime::currentMSecsSinceEpoch() - opened;
        qInfo("e2e: session closed %lld ms after ppp0 went (%d polls, %d ticks)", sinceUp.elapsed(),
              watch.polls, watch.ticks);
        QCOMPARE(watch.stateAtFirstTickAfterPoll, 0);
        QCOMPARE(watch.polls, 1);
        QVERIFY(!TaskBarWindowForm->isVisible());
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(sounds->played, (QStringList{ConnectionSound, DisconnectionSound}));

        checkRecord(opened, lasted);
    }

    // The session's record: the times, the seconds and the cost the tariff
    // gives for them.
    void checkRecord(qint64 openedMs, qint64 lastedMs) {
        // The record's date key, after any move by the clock correction.
        const QString sessionDateText = DateToStr(SessionDate);
        int sessions = 0;
        QVERIFY(ReadRegInteger("NumberOfSessions", "User2\\Session Info\\" + sessionDateText,
                               sessions));
        QCOMPARE(sessions, 1);
        QString start, end, endDate, seconds, cost;
        GetFromDataFile(CurrentUser, sessionDateText, 1, start, sfStartTime);
        GetFromDataFile(CurrentUser, sessionDateText, 1, end, sfEndTime);
        GetFromDataFile(CurrentUser, sessionDateText, 1, endDate, sfEndDate);
        GetFromDataFile(CurrentUser, sessionDateText, 1, seconds, sfTimeOnline);
        GetFromDataFile(CurrentUser, sessionDateText, 1, cost, sfCost);
        qInfo("e2e: record %s start %s end %s (%s) seconds %s cost %s", qPrintable(sessionDateText),
              qPrintable(start), qPrintable(end), qPrintable(endDate), qPrintable(seconds),
              qPrintable(cost));
        const QRegularExpression clockText("^\\d\\d:\\d\\d:\\d\\d$");
        QVERIFY2(clockText.match(start).hasMatch(), qPrintable(start));
        QVERIFY2(clockText.match(end).hasMatch(), qPrintable(end));
        QCOMPARE(endDate, DateToStr(SessionEndDate));

        // The record says what the program measured: the start less the
        // modem correction, the end at the close.
        QCOMPARE(start, TheClock().toLocal(SessionStartTime).toString("hh:mm:ss"));
        QCOMPARE(end, SessionEndTime.toString("hh:mm:ss"));
        bool ok = false;
        const int online = seconds.toInt(&ok);
        QVERIFY(ok);
        QCOMPARE(online, SessionSeconds);
        // Seconds are counted inclusively from the start kept to the
        // millisecond to the last update; the record shows whole seconds, so
        // the clock times may give one more. The close follows the last
        // update at once, unless a second boundary lies between them.
        const int lastUpdateSecond = int(TheClock().toLocal(LastUpdateTime).time().second());
        const int closeExtra = SessionEndTime.second() != lastUpdateSecond ? 1 : 0;
        const int byClock = (secondsOfDay(end) - secondsOfDay(start) + 86400) % 86400 + 1;
        QVERIFY2(
            byClock - online >= 0 && byClock - online <= 1 + closeExtra,
            qPrintable(QString("%1 seconds online, %2 by the clock").arg(online).arg(byClock)));
        QCOMPARE(online, int((LastUpdateTime - SessionStartTime + 1000) / 1000));
        // The modem correction counts the dialling before the line came up;
        // the clock correction moved the start with the clock.
        QVERIFY(ModemCorrectionFactor > 0);
        const qint64 startOff = SessionStartTime - (openedMs - ModemCorrectionFactor * 1000);
        QVERIFY2(qAbs(startOff) < 1000, qPrintable(QString("start %1 ms off").arg(startOff)));
        const int openSeconds = online - ModemCorrectionFactor;
        QVERIFY2(
            openSeconds >= 1 && openSeconds <= lastedMs / 1000 + 2,
            qPrintable(
                QString("%1 s beyond the correction, %2 ms open").arg(openSeconds).arg(lastedMs)));

        // The cost of the zone the session started in.
        QVERIFY(SessionStartTimeZone >= 1);
        const QString zoneKey = QString("User%1\\%2\\TimeZone%3")
                                    .arg(CurrentUser)
                                    .arg(DayTypeNames.value(SessionStartDayType))
                                    .arg(SessionStartTimeZone);
        int feeType = -1;
        QVERIFY(ReadRegInteger("ConnectionFeeType", zoneKey, feeType));
        QString perMinute, feeText;
        ReadRegString("Cost", zoneKey, perMinute);
        ReadRegString("ConnectionFee", zoneKey, feeText);
        const double rate = SafeStrToFloat(perMinute) / 60;
        const double fee = SafeStrToFloat(feeText);
        QVERIFY(rate > 0);
        // A minimum charge is the fee until the time cost passes it; a base
        // charge is the fee plus the time cost.
        const double expected = feeType == 0 ? qMax(fee, rate * online) : fee + rate * online;
        qInfo("e2e: zone %s: %s a minute, fee %s (type %d): %d s cost %.6f", qPrintable(zoneKey),
              qPrintable(perMinute), qPrintable(feeText), feeType, online, expected);
        QVERIFY2(qAbs(SafeStrToFloat(cost) - expected) < 1e-6,
                 qPrintable(QString("cost %1, tariff says %2").arg(cost).arg(expected)));
        m_recordCost = cost;
    }

    QString m_recordCost;

private slots:
    void theWholeRoad() {
        TempHome home;
        // The time server: chronyd on loopback, serving this machine's clock
        // and never setting it (-x).
        QVERIFY(runIp({"link", "set", "lo", "up"}));
        ChronyServer chrony;
        QVERIFY2(chrony.start(), qPrintable(chrony.errorString()));
        const TimeResult served = chrony.waitUntilServing();
        QVERIFY2(served.ok, qPrintable(served.error + '\n' + chrony.output()));
        const qint64 serverOff = served.serverUtcMs - QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(qAbs(serverOff) < 1500, qPrintable(QString("%1 ms off").arg(serverOff)));
        qputenv("WENDREL_NTP_PORT", QByteArray::number(chrony.port()));

        // The backup at exit is made by the database editor beside the
        // program.
        const QString bin = qEnvironmentVariable("WENDREL_BIN_DIR");
        QVERIFY2(QFileInfo(bin + "/wendrel-regedit").isExecutable(), qPrintable(bin));
        qputenv("PATH", (bin + ':' + qEnvironmentVariable("PATH")).toUtf8());

        clock = std::make_unique<FollowingClock>(-ClockBehindMs);
        QVERIFY(&TheClock() == clock.get());
        messages = std::make_unique<RecordingMessages>();
        sounds = std::make_unique<RecordingSound>();
        const auto release = qScopeGuard([this] {
            sounds.reset();
            messages.reset();
            clock.reset();
        });

        LoopHookWindows windows;
        windows.inLoop = [this] {
            session();
            if (QTest::currentTestFailed()) {
                qWarning("e2e: failed; messages: %s", qPrintable(messages->texts().join(" | ")));
                // No backup writer left running in the folder about to go.
                DontBackupDatabase = true;
            }
            // The end of the desktop session: the program tidies up and ends.
            MainAppForm->WindowsShutDown();
        };
        setAppWindows(&windows);
        const auto unset = qScopeGuard([] { setAppWindows(nullptr); });
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, this, &TestEndToEndRun::driveModal);
        driver.start();
        // A run that hangs somewhere ends here, with its output.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { qFatal("e2e: the run took too long"); });
        watchdog.start(120'000);

        const int code = RunProgram({});
        watchdog.stop();
        driver.stop();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(code, 0);
        QVERIFY(!SessionOpen);
        QCOMPARE(clock->setCalls.size(), 1);
        QCOMPARE(messages->texts(), QStringList());

        // The exit path wrote the backup, with the time server and the
        // session in it.
        const QString backup = home.file("Wendrel Backup Database.reg");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup), 10000);
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray exported = file.readAll();
        QVERIFY(exported.startsWith("REGEDIT4\r\n"));
        QVERIFY(exported.contains("\"NTPClockServer\"=\"127.0.0.1\""));
        QVERIFY(exported.contains("\"Session1-Cost\"=\"" + m_recordCost.toUtf8() + '"'));
    }
};

// ---- outside: the namespace and the X server ----

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void theWholeRoadInANamespace() {
        if (const QString missing = namespaceUnavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QString xvfbRun = findTool("xvfb-run");
        if (xvfbRun.isEmpty() || findTool("Xvfb").isEmpty() || findTool("xauth").isEmpty())
            QSKIP("needs xvfb-run, Xvfb and xauth (packages xvfb, xauth)");
        if (const QString missing = ChronyServer::unavailable(); !missing.isEmpty())
            QSKIP(qPrintable(missing));

        const NetworkNamespace ns(QStringLiteral("wendrel-e2e"));
        if (!ns.added())
            QSKIP(qPrintable("cannot add a network namespace: " + ns.error()));

        // On a time-out the X server, chronyd and the program go together.
        NamespaceChild child(kChildVariable, QStringLiteral("1"));
        child.wrapper = QStringList{xvfbRun, "-a", "-s", "-screen 0 1024x768x24"};
        child.timeoutMs = 150'000;
        child.environment.insert("QT_QPA_PLATFORM", "xcb");
        child.environment.remove("WAYLAND_DISPLAY");
        child.environment.remove("DISPLAY");
        QTemporaryDir runtime; // until the child sets its own
        QVERIFY(runtime.isValid());
        child.environment.insert("XDG_RUNTIME_DIR", runtime.path());
        const NamespaceChildResult run = runInNamespace(ns, child);
        QVERIFY2(run.started, qPrintable(run.errors));
        const QString output = run.output + run.errors;
        const bool passed =
            run.succeeded && output.contains("PASS   : TestEndToEndRun::theWholeRoad()");
        QVERIFY2(passed, qPrintable((run.finished ? QString("exit code %1\n").arg(run.exitCode)
                                                  : QString("timed out\n")) +
                                    output));
        for (const QString& line : output.split('\n'))
            if (line.contains("e2e: "))
                qInfo("%s", qPrintable(line.mid(line.indexOf("e2e: ") + 5)));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        qunsetenv(kChildVariable);
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Wendrel"));
        QApplication::setQuitOnLastWindowClosed(false);
        TestEndToEndRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_endtoend.moc"
