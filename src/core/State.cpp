/*
 * Defines the run-time globals that State.h declares, each at the value a fresh program starts
 * with.
 */
#include "State.h"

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
// -1 is what DetermineCurrentTimeZone returns when no zone is in force, so a fresh program starts
// with no zone.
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

// Starts on 1, Monday, the first valid day type, so the account window never shows the unused
// index 0.
int DisplayedDayType = 1;
int SelectedTimeZone = 0;
int HighlightedTimeZone = 0;

bool RasOnline = false;
bool RasConnected = false;
bool RasDialing = false;
qint64 BytesReceivedTotal = 0;
qint64 BytesTransmittedTotal = 0;

// The empty entry at index 0 keeps each name at its TDayType number, e.g. "Sun" at 7 and "Public
// Holiday" at 8.
const QStringList DayTypeNames = {QString(),
                                  QStringLiteral("Mon"),
                                  QStringLiteral("Tue"),
                                  QStringLiteral("Wed"),
                                  QStringLiteral("Thu"),
                                  QStringLiteral("Fri"),
                                  QStringLiteral("Sat"),
                                  QStringLiteral("Sun"),
                                  QStringLiteral("Public Holiday")};

// Index 0 is unused, so at most 20 tips fit.
QString Tips[21];
int TipCount = 0;
int TipNumber = 0;

const QString ProgramVersion = QStringLiteral("2.10");
