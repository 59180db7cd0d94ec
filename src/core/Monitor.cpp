#include "Monitor.h"

#include "Alarms.h"
#include "Dialogs.h"
#include "Dialup.h"
#include "Extended.h"
#include "Programs.h"
#include "Session.h"
#include "Settings.h"
#include "State.h"
#include "Tariff.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/DialupLine.h"
#include "platform/Locale.h"
#include "platform/Logging.h"
#include "platform/MessageLayer.h"
#include "platform/Processes.h"

#include <QScopeGuard>

#include <exception>

namespace {

// An error of the tick has been reported and no tick has run cleanly since:
// a fault that lasts (a store that refuses writes) gives one box, not one
// every half second. While its box is open, the ticks that run behind it
// report nothing more.
bool TickErrorReported = false;
bool TickErrorBoxOpen = false;

// How many ticks are running, nested ones included.
int TickDepth = 0;

void setTickTimer(bool Enabled) {
    if (MainWindowView* main = MainWindow())
        main->SetTickTimerEnabled(Enabled);
}

void tickMessage(const QString& Text) {
    const TickBehindBox behind;
    MessageDlg(Text, MsgDlgType::Information, mbOK);
}

void reportTickError(const QString& Message) {
    // Every failing tick leaves a trace; the box comes once.
    qCWarning(lcSession, "A tick failed: %s", qPrintable(Message));
    if (TickErrorReported || TickErrorBoxOpen)
        return;
    TickErrorReported = true;
    TickErrorBoxOpen = true;
    const auto closed = qScopeGuard([] { TickErrorBoxOpen = false; });
    const TickBehindBox behind;
    MessageDlg(InternalErrorText(QStringLiteral("TTimer"), Message), MsgDlgType::Error, mbOK);
}

void checkIdleLine() {
    const qint64 total = BytesReceivedTotal + BytesTransmittedTotal;
    if (total < IdleCheckBytes) {
        // The counters were reset (the line was re-created): count from the
        // new start, and a fresh line is no idle one.
        IdleCheckSeconds = SessionSeconds;
        IdleCheckBytes = total;
    } else if (total - IdleCheckBytes > HangupMinimumBytes) {
        IdleCheckSeconds = SessionSeconds;
        IdleCheckBytes = total;
    } else if (qint64(SessionSeconds) - IdleCheckSeconds > qint64(HangupTime) * 60 &&
               AutoHangupConnection) {
        // The session closes at a later tick, once the line has dropped.
        HangUpAllConnections();
    }
}

void tickSteps() {
    if (AccountWindowView* window = AccountWindow())
        window->SetStatusPanel(4, TimeToStr(TheClock().Now().time()));

    if (RasOnline && !SessionOpen && LoggedIn && !ManualSessionOpen && OnlineDetection &&
        !HangUpPending)
        OpenSession();

    if (SessionOpen) {
        CurrentTimeZone = DetermineCurrentTimeZone();
        if (CurrentTimeZone == -1 && !NoTimeZoneWarned) {
            NoTimeZoneWarned = true;
            CloseSession();
            tickMessage(QStringLiteral(
                "There is no timezone defined for the current time. Session has been closed."));
        }
        if (CurrentTimeZone != -1) {
            UpdateSessionInformation();
            // A tick that ran behind a box the update showed may have
            // closed the session meanwhile.
            if (SessionOpen)
                CheckAlarms();
        }
        if (!RasOnline && !ManualSessionOpen && OnlineDetection)
            CloseSession();
    }

    // A closed session's record that the store refused is tried again at
    // every tick until it goes through (an open session's update writes it
    // first); the box tells of the refusal once.
    if (!SessionOpen && SessionRecordsKept())
        WriteKeptSessionRecords();

    if (DisableDialUp && !LoggedIn && RasDialing) {
        RasDialing = false;
        HangUpAllConnections();
        tickMessage(QStringLiteral("Dial-up access has been disabled until you login to Wendrel."));
        ShowLoginForm();
    }

    if (RasConnected && SessionOpen) {
        checkIdleLine();
        if (ProgramRunOnFullConnect && !ProgramsRunning)
            RunSessionPrograms();
        setTickTimer(true);
        if (!ClockCorrected && AutoClockCorrect)
            GetTimeFromServer(NTPClockServer);
    }
}

} // namespace

TickBehindBox::TickBehindBox() {
    MainWindowView* main = MainWindow();
    m_resumed = TickDepth > 0 && main && !main->TickTimerEnabled();
    if (m_resumed)
        main->SetTickTimerEnabled(true);
}

TickBehindBox::~TickBehindBox() {
    if (m_resumed)
        setTickTimer(false);
}

void SessionTick() {
    TRACK("MainApp", "Timer1Timer");
    setTickTimer(false);
    ++TickDepth;
    // Whatever happens below, the tick runs again: an error must not stop
    // the monitoring for the rest of the run.
    const auto restart = qScopeGuard([] {
        --TickDepth;
        setTickTimer(true);
    });
    try {
        tickSteps();
        if (!TickErrorBoxOpen)
            TickErrorReported = false;
    } catch (const std::exception& e) {
        reportTickError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportTickError(QStringLiteral("Unknown error"));
    }
}

void ConnectionPoll() {
    TRACK("MainApp", "RASCheckTimerTimer");
    // One read of the line for all three flags.
    const QList<DialupConnection> connections = TheDialupLine().connections();
    RasOnline = RasTest(ModemDetectionType, connections);
    RasConnected = RasTest(RasTestConnected, connections);
    RasDialing = RasTest(RasTestDialling, connections);
    if (!RasOnline)
        HangUpPending = false;
    if (SessionOpen)
        GetConnectionStats();
    // Session programs left running outside a session are collected once
    // they end, so none lingers as a zombie until the next session.
    TheProcessLauncher().reapOrphans();
}

bool MonitorIdle() {
    return !SessionOpen && !ManualSessionOpen && !RasOnline && !RasConnected && !RasDialing &&
           !HangUpPending && !AccountWindow() && !TheProcessLauncher().hasOrphans() &&
           !SessionRecordsKept();
}

void OpenSessionByHand() {
    if (SessionOpen)
        return;
    ManualSessionOpen = true;
    WakeMainWindowTimers();
    // A session that did not open (no zone, nobody logged in, a refused
    // write) must not leave automatic opening and closing suspended.
    const auto notOpened = qScopeGuard([] {
        if (!SessionOpen)
            ManualSessionOpen = false;
    });
    OpenSession();
}

void CloseSessionByHand() {
    if (!SessionOpen)
        return;
    CloseSession();
    if (RasTest(ModemDetectionType)) {
        if (OnlineDetection)
            ToggleOnlineDetection();
        MessageDlg(QStringLiteral("Manually closing a session whilst online will disable auto "
                                  "online detection.\rTo re-enable auto online detection, select "
                                  "it from the file menu or by right clicking on the system tray "
                                  "icon."),
                   MsgDlgType::Information, mbOK);
    } else {
        ManualSessionOpen = false;
    }
}

void ToggleOnlineDetection() {
    OnlineDetection = !OnlineDetection;
    ShowOnlineDetectionMark();
}

void ShowOnlineDetectionMark() {
    if (TrayMenuView* tray = TrayMenu())
        tray->SetTrayItemChecked(TrayItem::AutomaticOnlineDetection, OnlineDetection);
    if (AccountWindowView* window = AccountWindow())
        window->SetControlChecked(AccountControl::Disableautosessionopenclose2, OnlineDetection);
}
