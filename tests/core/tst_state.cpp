/*
 * Checks that ResetRunTimeState gives every writable global of the core back the value the process
 * held before any core code ran. Each global is wrapped in a Global of three callbacks: keep
 * records the fresh value in initTestCase, spoil writes an odd value, and fresh compares the
 * variable with what was kept. The first test checks that every odd value differs from the fresh
 * one, so a global whose odd value equals its fresh value cannot pass as reset, then resets and
 * lists every global that still differs. The second test checks that the once-only marks behind
 * TellUnwritableStore and CloseAppAndTidy are cleared as well.
 */
#include "ProgramWarnings.h"
#include "RecordingShell.h"
#include "TestSupport.h"
#include "core/Alarms.h"
#include "core/Dialup.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/Programs.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/State.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One global of the core: what this process held before anything ran, and
// an odd value to put in it.
struct Global {
    // Printed in failure lists; from G it is the expression as written, such as "Tips[1]".
    const char* name;
    std::function<void()> keep;  // remembers the fresh value
    std::function<void()> spoil; // puts the odd value in
    std::function<bool()> fresh; // holds the fresh value again
};

// The kept copy sits in a shared_ptr so the keep and fresh closures share it; the variable is held
// by reference and must outlive the Global, and odd is copied in.
template <typename T> Global global(const char* name, T& variable, T odd) {
    auto kept = std::make_shared<T>();
    // Freshness is judged with ==, so T must be comparable.
    return {name, [&variable, kept] { *kept = variable; }, [&variable, odd] { variable = odd; },
            [&variable, kept] { return variable == *kept; }};
}

// A list that starts empty, and how to put something in it.
template <typename T> Global list(const char* name, T& variable, std::function<void()> fill) {
    // keep does nothing: a list counts as fresh only when empty, whatever it held at start.
    return {name, [] {}, std::move(fill), [&variable] { return variable.empty(); }};
}

// Compared by content with qstrcmp, not by pointer, so a reset to another copy of the same text
// counts as fresh.
Global text(const char* name, const char*& variable) {
    auto kept = std::make_shared<const char*>();
    return {name, [&variable, kept] { *kept = variable; }, [&variable] { variable = "Odd"; },
            [&variable, kept] { return qstrcmp(variable, *kept) == 0; }};
}

// #variable gives the name; remove_reference is needed because decltype of an expression such as
// Tips[1] is a reference type.
#define G(variable, odd)                                                                           \
    global<std::remove_reference_t<decltype(variable)>>(#variable, variable, odd)

// Every writable global of the core.
std::vector<Global> globals() {
    // One date used for both session dates.
    const QDate day(2031, 7, 9);
    return {
        // State.h
        G(CurrentUser, 7),
        G(LoginName, "odd"),
        G(IsAdmin, true),
        G(LoggedIn, true),
        G(Restrictions, 0x3F),
        G(AccountType, 3),
        G(AccountStartDate, "01/02/2003"),
        G(AccountEndDate, "01/03/2003"),
        G(UserCreationDate, "04/05/2006"),
        G(OnlineDetection, true),
        G(ManualSessionOpen, true),
        G(SessionOpen, true),
        G(SessionSeconds, 99),
        G(CurrentTimeZone, 4),
        G(ProgramsRunning, true),
        G(ClockCorrected, true),
        G(NoTimeZoneWarned, true),
        G(AccountCost, 12.5),
        G(AccountSessions, 8),
        G(AccountTimeOnline, 600),
        G(DailyCost, 1.25),
        G(DailyTimeOnline, 60),
        G(NumberOfPrograms, 3),
        G(NumberOfAlarms, 4),
        G(NumberOfTimeZones, 5),
        G(SessionCount, 6),
        G(DisplayedDayType, 8),
        G(SelectedTimeZone, 2),
        G(HighlightedTimeZone, 3),
        G(RasOnline, true),
        G(RasConnected, true),
        G(RasDialing, true),
        G(BytesReceivedTotal, qint64(1) << 40),
        G(BytesTransmittedTotal, qint64(1) << 41),
        G(Tips[1], "odd tip"),
        G(Tips[20], "last tip"),
        G(TipCount, 20),
        G(TipNumber, 11),
        // Settings.h
        G(NumberOfUsers, 9),
        G(PreviousUser, 9),
        G(DeletePrompt, false),
        G(ShowGridLines, false),
        G(LoadAtStartUp, false),
        G(SeperateDays, false),
        G(DisplayBillWindow, false),
        G(UseStandardToolbar, true),
        G(ShowSplashFormSetting, false),
        G(AutoWebUpdate, false),
        G(PromptOnExit, false),
        G(OverrideCurrency, true),
        G(OverrideCurrencyString, "EUR"),
        G(DisconnectOnExit, true),
        G(AllowToBeExited, false),
        G(DisableDialUp, true),
        G(AdminSettingsLockOut, false),
        G(AlwaysPromptPassword, true),
        G(DontBackupDatabase, true),
        G(CheckClockTamper, true),
        G(ShowTaskBarWindow, false),
        G(TaskBarWindowX, 640),
        G(TaskBarWindowY, 480),
        G(AutoLogonLastUser, false),
        G(ModemDetectionType, 2),
        G(AutoOpenSession, false),
        G(ProgramRunOnFullConnect, false),
        G(ShowCostsBeforeTime, true),
        G(ShowFloatingWindow, false),
        G(ModemCorrectionFactor, 99),
        G(SessionChargesStartTimeZone, false),
        G(ShowMonitorSessionCost, false),
        G(ShowMonitorSessionTime, false),
        G(ShowMonitorDailyCost, false),
        G(ShowMonitorAccountCost, false),
        G(ShowMonitorReceived, true),
        G(ShowMonitorTransmitted, true),
        G(SessionMonitorFontSize, 30),
        G(SessionMonitorFontBold, true),
        G(AutoClockCorrect, false),
        G(NTPClockServer, "odd"),
        G(PlaySoundOnConnect, false),
        G(PlaySoundOnDisconnect, false),
        G(ConnectionSound, "a.wav"),
        G(DisconnectionSound, "b.wav"),
        G(AutoHangupConnection, true),
        G(HangupMinimumBytes, 7),
        G(HangupTime, 7),
        G(StartGraphColor, 1),
        G(FinishGraphColor, 2),
        G(GraphSeriesColor, 3),
        G(DisplayGraphAs3D, false),
        G(ShowValueMarkers, true),
        G(AnimatedZoom, true),
        G(FillGraphBackground, false),
        G(ShowTipForm, false),
        G(CurrentTimezonePresetName, "Co"),
        G(AppDirectory, "/odd/"),
        G(OriginalCurrencyString, "$"),
        G(SavedCurrencyDecimals, 0),
        // Session.h
        G(SessionStartTime, qint64(123456789)),
        G(SessionDate, day),
        G(SessionStartDayType, 8),
        G(SessionStartTimeZone, 2),
        G(SessionCost, 3.5),
        G(LastChargedSeconds, 59),
        G(LastUpdateTime, qint64(987654321)),
        G(ConnectionFeeCharged, true),
        G(AccountCostAtSessionStart, 9.5),
        G(DailyCostAtSessionStart, 0.5),
        G(DailyTimeAtSessionStart, 30),
        G(SessionEndTime, QTime(23, 59, 58)),
        G(SessionEndDate, day),
        // Dialup.h
        G(HangUpPending, true),
        G(ConnectionStatsValid, true),
        G(ReceivedDelta, 88.0),
        G(TransmittedDelta, 44.0),
        G(PrevBytesReceived, qint64(1000)),
        G(PrevBytesTransmitted, qint64(2000)),
        G(IdleCheckSeconds, 300),
        G(IdleCheckBytes, qint64(4000)),
        // The lists and the record of where the program is.
        list("AlarmFireCount", AlarmFireCount,
             [] {
                 // Three entries, so the list is no longer empty.
                 AlarmFireCount = {1, 2, 3};
             }),
        list("AccountPeriods", AccountPeriods, [] { AccountPeriods.append(TAccountPeriod()); }),
        list("ProgramProcesses", ProgramProcesses, [] { ProgramProcesses.emplace_back(); }),
        list("RemovedProgramProcesses", RemovedProgramProcesses,
             [] { RemovedProgramProcesses.push_back(nullptr); }),
        text("CurrentUnitName", CurrentUnitName),
        text("CurrentProcedureName", CurrentProcedureName),
    };
}

// With fresh = true these are the globals that still hold the fresh value; with false, those that
// differ from it.
QStringList namesOf(const std::vector<Global>& all, bool fresh) {
    QStringList names;
    for (const Global& g : all)
        if (g.fresh() == fresh)
            names << QLatin1String(g.name);
    return names;
}

} // namespace

class TestState : public QObject {
    Q_OBJECT
    std::vector<Global> all = globals();

private slots:
    // Nothing of the core has run yet: what every global holds now is what
    // a fresh process has.
    void initTestCase() {
        // Must run before any core code, since what is kept here is taken as the fresh value.
        for (const Global& g : all)
            g.keep();
    }

    // Every global spoilt, then reset: none keeps its odd value.
    void theResetGivesEveryGlobalItsFreshValue() {
        for (const Global& g : all)
            g.spoil();
        // A global still fresh after spoiling has an odd value equal to its fresh one, so the
        // reset check would prove nothing for it.
        const QStringList unspoilt = namesOf(all, true);
        QVERIFY2(unspoilt.isEmpty(),
                 qPrintable("odd value is the fresh one: " + unspoilt.join(", ")));
        ResetRunTimeState();
        const QStringList stale = namesOf(all, false);
        QVERIFY2(stale.isEmpty(), qPrintable("not reset: " + stale.join(", ")));
    }

    // The once-only marks go too: a refused write is told again, and the
    // tidy-up of an exit runs again.
    void theOnceOnlyMarksAreClearedToo() {
        // A temporary store plus recorders for messages and the shell, alive only for this test.
        TempStore db;
        RecordingMessages messages;
        RecordingShell shell;
        TellUnwritableStore();
        // The second call shows no box.
        TellUnwritableStore();
        QCOMPARE(messages.boxes.size(), 1);
        CloseAppAndTidy();
        CloseAppAndTidy();
        QCOMPARE(shell.starts.size(), 1); // the backup, made once

        // Clears the marks, so each call acts once more.
        ResetRunTimeState();
        TellUnwritableStore();
        QCOMPARE(messages.boxes.size(), 2);
        CloseAppAndTidy();
        QCOMPARE(shell.starts.size(), 2);
        // Leaves every global fresh for what runs after.
        ResetRunTimeState();
    }
};

WENDREL_TEST_GUILESS_MAIN(TestState)
#include "tst_state.moc"
