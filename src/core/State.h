#pragma once
// The run-time state of the program: plain globals, one thread, read and
// written by the core and the windows alike.

#include <QString>
#include <QStringList>

// The logged-in user.
extern int CurrentUser;   // number of the logged-in user; 0 = nobody
extern QString LoginName; // the logged-in user's login name
extern bool IsAdmin;      // the logged-in user is the administrator
extern bool LoggedIn;
extern int Restrictions;         // TRestriction bit set of the logged-in user
extern int AccountType;          // TAccountType 0 weekly .. 3 yearly
extern QString AccountStartDate; // short date text of the current period's start
extern QString AccountEndDate;   // short date text of the first day after it
extern QString UserCreationDate; // short date text
extern bool OnlineDetection;     // automatic online detection is on
extern bool ManualSessionOpen;   // a session was opened by hand

// The open session.
extern bool SessionOpen;
extern int SessionSeconds;
extern int CurrentTimeZone;
extern bool ProgramsRunning;
extern bool ClockCorrected;
extern bool NoTimeZoneWarned;

// Totals.
extern double AccountCost;
extern int AccountSessions;
extern int AccountTimeOnline;
extern double DailyCost;
extern int DailyTimeOnline;

// Counts of the current lists (scratch, shared with the windows).
extern int NumberOfPrograms;
extern int NumberOfAlarms;
extern int NumberOfTimeZones;
extern int SessionCount;

// The account window's selection.
extern int DisplayedDayType;
extern int SelectedTimeZone;
extern int HighlightedTimeZone;

// The connection monitor.
extern bool RasOnline;
extern bool RasConnected;
extern bool RasDialing;
extern qint64 BytesReceivedTotal;
extern qint64 BytesTransmittedTotal;

// TDayType 1..8: Monday .. Sunday and public holiday; also the names of the
// tariff's keys. Index 0 is unused.
extern const QStringList DayTypeNames;
constexpr int PublicHoliday = 8;

// The tip of the day: the texts (entries 1..TipCount of Tips; index 0 is
// unused), how many there are, and the one shown last (0: none yet this run).
extern QString Tips[21];
extern int TipCount;
extern int TipNumber;

extern const QString ProgramVersion;

// Puts the run-time state back to what a fresh program has before start-up:
// every global of the core at the value it is defined with, and the
// settings at their built-in defaults. What is attached rather than held is
// left to whoever attached it: the open store, the windows' views, the
// dialog host and the platform's services. For tests, which run one program
// after another in a single process.
void ResetRunTimeState();
