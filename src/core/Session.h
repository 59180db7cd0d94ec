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

// A session's record that the store refuses (a full disk) is not lost: a
// session that opens meanwhile is open and timed from its real start, and
// counted with the first of its records that goes through; the record of a
// closing is kept in memory and written as soon as the store accepts
// writes again, before any later session's.
void OpenSession();
void UpdateSessionInformation();
void UpdateSessionMonitor();
void CloseSession();

// The open session is counted in its day's "NumberOfSessions".
bool SessionIsCounted();
// Records of closed sessions wait for the store to accept writes.
bool SessionRecordsKept();
// Writes the records kept, in one transaction: true when none is left. A
// store that still refuses them is told of (once, TellUnwritableStore).
bool WriteKeptSessionRecords();
// The exit's last try: what the store still refuses is logged, record by
// record, as lost.
void WriteKeptSessionRecordsAtExit();
// Forgets the records kept, for a fresh run.
void ForgetKeptSessionRecords();

// The session commands of the tray menu and the account window as
// SessionOpen says: "Open Session" usable without a session, "Close
// Session" with one.
void UpdateSessionCommands();
