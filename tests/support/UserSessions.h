#pragma once
// User 1 of the test store and its sessions: the account the session list,
// the account window and the bill are tested on.

#include <QString>

// Registers user 1, "ann", a monthly account billed on the 1st and created
// on 15/01/2025, and logs it in with its current account period worked out.
void LogInMonthlyUser();

// Writes session K of user 1 on Date: its times and cost as given, no end
// date. The day's count is not changed.
void WriteSessionTimes(const QString& date, int k, const QString& start, const QString& end,
                       const QString& seconds, const QString& cost);

// The number of sessions user 1 has on Date, written and read.
void SetDaySessionCount(const QString& date, int count);
int DaySessionCount(const QString& date);

// Field F of session K of user 1 on Date.
QString SessionField(const QString& date, int k, int f);
