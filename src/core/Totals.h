#pragma once
// Daily and account-period totals from the session records.

#include <QString>

// Seconds as "hh:mm:ss", hours not wrapped at 24.
QString OnlineIntegerToString(int Seconds);
// DailyTimeOnline and DailyCost from today's records of CurrentUser.
void CalculateDailyTotals();
// AccountSessions, AccountTimeOnline and AccountCost for the days from
// StartDate up to, not including, EndDate.
void CalculateAccountTotals(const QString& StartDate, const QString& EndDate);

// Refills the account window's session list with the sessions of the period
// chosen in its AccountComboBox (or of all periods), and sets DailyCost and
// DailyTimeOnline from the days it lists. Does nothing without the window.
void UpdateSessionInfoList();
