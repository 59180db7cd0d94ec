#pragma once
// The alarms that watch the open session.

#include <QList>
#include <QStringList>

// "Session time limit", "Session cost limit", ... indexed by TAlarmType.
extern const QStringList AlarmTypeNames;
// The firing counter of alarm i at index i (index 0 unused); every entry is
// 1 when a session opens.
extern QList<int> AlarmFireCount;
void ResetAlarmFireCounts();

void CheckAlarms();

// Refills the account window's alarm list from CurrentUser's alarms. Does
// nothing without the window.
void UpdateAlarmsList();
