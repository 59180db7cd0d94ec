#pragma once
// The alarms that watch the open session.

#include <QList>
#include <QString>
#include <QStringList>

enum TAlarmType {
    atSessionTime = 0,
    atSessionCost = 1,
    atAccountCost = 2,
    atCustomMessage = 3,
    atDailyTime = 4,
    atDailyCost = 5,
};

// The wave file of an alarm that plays no sound, as stored and as the
// editor shows it.
extern const QString NoAlarmSound; // "None"

// An alarm's values as stored under "User<n>\Alarm<k>".
struct AlarmValues {
    int UseTimeZone = 0; // non-zero: only inside its window and on its days
    int StartTime = 0;   // the window, minutes, as a tariff zone's
    int EndTime = 0;
    int Days = 0;      // bit 0 Monday .. bit 6 Sunday
    int AlarmType = 0; // TAlarmType
    int HangUpPhone = 0;
    int AllowanceTime = 0;  // minutes
    QString TotalCost = {}; // the cost limit as stored (money text)
    QString CustomMessage = {};
    QString AlarmWaveFile = {}; // NoAlarmSound: silent

    // The cost limit; 0 when the text is no number.
    double CostLimit() const;
};

// "User<User>\Alarm<Index>".
QString AlarmKey(int User, int Index);
// Alarm Index of user User, in one read; missing values keep the defaults.
AlarmValues ReadAlarm(int User, int Index);
// Writes every value of alarm Index of user User (the count is not
// touched), in one transaction: a refused write throws RegistryError and
// leaves the alarm as it was.
void WriteAlarm(int User, int Index, const AlarmValues& Alarm);
// Adds the alarm after user User's last one and counts it, in one
// transaction; returns its number.
int AppendAlarm(int User, const AlarmValues& Alarm);

// "Session time limit", "Session cost limit", ... indexed by TAlarmType.
extern const QStringList AlarmTypeNames;
// The firing counter of alarm i at index i (index 0 unused); every entry is
// 1 when a session opens.
extern QList<int> AlarmFireCount;
void ResetAlarmFireCounts();

void CheckAlarms();

// Refills the account window's alarm list from CurrentUser's alarms and sets
// NumberOfAlarms. Does nothing without the window.
void UpdateAlarmsList();

// Removes alarm Index (1-based) of CurrentUser: its key goes, the later
// alarms move down by one and the count is rewritten, in one transaction.
// The firing counts of the open session move with their alarms, so no alarm
// inherits another's count. False (nothing changed) when there is no such
// alarm. A refused write throws RegistryError and changes nothing.
bool RemoveAlarm(int Index);
