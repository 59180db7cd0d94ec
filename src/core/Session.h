#pragma once
// The session: opened when the line comes up (or by hand), timed, priced and
// recorded on every tick, closed when the line drops.

#include "State.h"

#include <QDate>
#include <QTime>

// Instants are milliseconds since the epoch, UTC, so a daylight-saving change
// is no clock step; the record's texts are local time.
extern qint64 SessionStartTime; // the opening less "ModemCorrectionFactor"
extern QDate SessionDate;       // the date whose key holds the record
extern int SessionStartDayType;
extern int SessionStartTimeZone;
extern double SessionCost;
extern int LastChargedSeconds;
extern qint64 LastUpdateTime; // 0 = no update yet
extern bool ConnectionFeeCharged;
extern double AccountCostAtSessionStart;
extern double DailyCostAtSessionStart;
extern int DailyTimeAtSessionStart;
extern QTime SessionEndTime;
extern QDate SessionEndDate;

// The key of the logged-in user's session records of Date.
QString SessionRecordKey(const QDate& Date);

void OpenSession();
void UpdateSessionInformation();
void UpdateSessionMonitor();
void CloseSession();

// The session commands of the tray menu and the account window as
// SessionOpen says: "Open Session" usable without a session, "Close
// Session" with one.
void UpdateSessionCommands();
