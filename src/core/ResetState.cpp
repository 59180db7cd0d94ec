/*
 * Puts the program's run-time globals back to the values their definitions give, so that a test
 * can start again as if in a fresh process. It covers login and account details, the open session
 * and its totals, counts, view selections, line statistics, tips, the settings through
 * SetDefaultSettings, and the tables of alarms, periods and programs. Session records kept from a
 * refused store are dropped.
 */
#include "State.h"

#include "Alarms.h"
#include "Dialup.h"
#include "Extended.h"
#include "Periods.h"
#include "Programs.h"
#include "Registry.h"
#include "Session.h"
#include "Settings.h"
#include "Startup.h"

// Each value as the global's definition gives it; a test compares them with
// those of a fresh process.
void ResetRunTimeState() {
    CurrentUser = 0;
    LoginName.clear();
    IsAdmin = false;
    LoggedIn = false;
    Restrictions = 0;
    AccountType = 0;
    AccountStartDate.clear();
    AccountEndDate.clear();
    UserCreationDate.clear();
    OnlineDetection = false;
    ManualSessionOpen = false;

    SessionOpen = false;
    SessionSeconds = 0;
    // -1 is the no-zone value that OpenSession checks for before it opens a session;
    // SessionStartTimeZone below gets the same value.
    CurrentTimeZone = -1;
    ProgramsRunning = false;
    ClockCorrected = false;
    NoTimeZoneWarned = false;

    AccountCost = 0;
    AccountSessions = 0;
    AccountTimeOnline = 0;
    DailyCost = 0;
    DailyTimeOnline = 0;

    NumberOfPrograms = 0;
    NumberOfAlarms = 0;
    NumberOfTimeZones = 0;
    SessionCount = 0;

    DisplayedDayType = 1;
    SelectedTimeZone = 0;
    HighlightedTimeZone = 0;

    RasOnline = false;
    RasConnected = false;
    RasDialing = false;
    BytesReceivedTotal = 0;
    BytesTransmittedTotal = 0;

    // Tips keeps its size; only the texts inside it are emptied.
    for (QString& tip : Tips)
        tip.clear();
    TipCount = 0;
    TipNumber = 0;

    // The settings (Settings.cpp).
    SetDefaultSettings();
    TaskBarWindowX = 0;
    TaskBarWindowY = 0;
    CurrentTimezonePresetName.clear();
    AppDirectory.clear();
    OriginalCurrencyString.clear();
    SavedCurrencyDecimals = 2;

    // The open session (Session.cpp).
    SessionStartTime = 0;
    SessionDate = QDate();
    SessionStartDayType = 0;
    SessionStartTimeZone = -1;
    SessionCost = 0;
    LastChargedSeconds = 0;
    LastUpdateTime = 0;
    ConnectionFeeCharged = false;
    AccountCostAtSessionStart = 0;
    DailyCostAtSessionStart = 0;
    DailyTimeAtSessionStart = 0;
    SessionEndTime = QTime();
    SessionEndDate = QDate();
    // Forgets the closed-session records the store refused and marks no session as counted, so the
    // next record write has nothing older to write first.
    ForgetKeptSessionRecords();

    // The line (Dialup.cpp).
    HangUpPending = false;
    ConnectionStatsValid = false;
    ReceivedDelta = 0;
    TransmittedDelta = 0;
    PrevBytesReceived = 0;
    PrevBytesTransmitted = 0;
    IdleCheckSeconds = 0;
    IdleCheckBytes = 0;

    AlarmFireCount.clear();
    AccountPeriods.clear();
    ProgramProcesses.clear();
    RemovedProgramProcesses.clear();
    CurrentUnitName = "Unknown";
    CurrentProcedureName = "Unknown";
    StoreWriteSucceeded(); // nothing told of an unwritable store yet
    ResetTidyUp();
}
