#pragma once
// Account periods: the week, month, quarter or year that starts on the
// user's bill date.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct TAccountPeriod {
    QDate StartDate;
    QDate EndDate; // the first day after the period
};

// Entry k is item k of the account-period list last filled (entry 0 unused;
// item 0 stands for all periods).
extern QList<TAccountPeriod> AccountPeriods;

// Days in a month, months 0..12 (0 is the December before January).
int DaysPerMonth(int Month, int Year);
int DaysPerYear(int Year);
// "WEEKLY" 0, "MONTHLY" 1, "QUARTERLY" 2, "YEARLY" 3 (any case); else 0.
int AccountTypeStringToInteger(const QString& AccountTypeText);
// "Week", "Month", "Quarter", "Year".
QString AccountPeriodName(int AccountType);
// The start of the period that contains today; also sets AccountType.
QString CalculateAccountStartDate();
// The first day after the period that starts at StartDate.
QString CalculateEndAccountDate(const QString& StartDate);
// Fills AccountPeriods with every period since the user's creation and
// returns the list's texts: item 0 "All Months", then
// "Month 3 : 15 Mar 99 - 15 Apr 99" and so on. Empty, and AccountPeriods
// untouched, when nobody is logged in.
QStringList AccountPeriodItems();
// Fills the account window's AccountComboBox (when it exists) and selects
// the current period.
void FillAccountComboBox();
// Shows the bill and moves on when the current period has ended.
void CheckEndOfAccountPeriod();
