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

int CurrentUser = 0;
QString LoginName;
bool IsAdmin = false;
bool LoggedIn = false;
int Restrictions = 0;
int AccountType = 0;
QString AccountStartDate;
QString AccountEndDate;
QString UserCreationDate;
bool OnlineDetection = false;
bool ManualSessionOpen = false;

bool SessionOpen = false;
int SessionSeconds = 0;
int CurrentTimeZone = -1;
bool ProgramsRunning = false;
bool ClockCorrected = false;
bool NoTimeZoneWarned = false;

double AccountCost = 0;
int AccountSessions = 0;
int AccountTimeOnline = 0;
double DailyCost = 0;
int DailyTimeOnline = 0;

int NumberOfPrograms = 0;
int NumberOfAlarms = 0;
int NumberOfTimeZones = 0;
int SessionCount = 0;

int DisplayedDayType = 1;
int SelectedTimeZone = 0;
int HighlightedTimeZone = 0;

bool RasOnline = false;
bool RasConnected = false;
bool RasDialing = false;
qint64 BytesReceivedTotal = 0;
qint64 BytesTransmittedTotal = 0;

const QStringList DayTypeNames = {QString(),
                                  QStringLiteral("Mon"),
                                  QStringLiteral("Tue"),
                                  QStringLiteral("Wed"),
                                  QStringLiteral("Thu"),
                                  QStringLiteral("Fri"),
                                  QStringLiteral("Sat"),
                                  QStringLiteral("Sun"),
                                  QStringLiteral("Public Holiday")};

QString Tips[21];
int TipCount = 0;
int TipNumber = 0;

const QString ProgramVersion = QStringLiteral("2.10");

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
