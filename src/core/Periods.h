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

// Days of months 0..12 in a common year; index 0 is the December before
// January, so that "month - 1" of January needs no special case.
extern const int DaysInMonth[13];

// Days in a month, months 0..12 (0 is the December before January), by the
// Gregorian rule for every year; 0 outside 0..12.
int DaysPerMonth(int Month, int Year);
int DaysPerYear(int Year);
// The account types as a user's "Account Type" stores them and the editors
// list them, in the order of their numbers.
extern const QStringList AccountTypeNames;
// "WEEKLY" 0, "MONTHLY" 1, "QUARTERLY" 2, "YEARLY" 3 (any case); else 0.
int AccountTypeStringToInteger(const QString& AccountTypeText);
// "Week", "Month", "Quarter", "Year".
QString AccountPeriodName(int AccountType);
// The start of the period that contains today; also sets AccountType.
QString CalculateAccountStartDate();
// The first day after the period that starts at StartDate.
QString CalculateEndAccountDate(const QString& StartDate);
// The items of an account-period list: none, or item 0 for all periods and
// item k for period k. A text is made only when asked for, so a list of
// thousands of periods costs nothing until its items are shown.
struct AccountPeriodItemList {
    int AccountType = 0;
    QList<TAccountPeriod> Periods; // period k at index k - 1

    qsizetype count() const { return Periods.isEmpty() ? 0 : Periods.size() + 1; }
    // Item 0 "All Months", item k "Month k : 15 Mar 99 - 15 Apr 99".
    QString text(qsizetype Item) const;
    QStringList texts() const;
};
// Fills AccountPeriods with every period since the user's creation and
// returns the list's items. None, and AccountPeriods untouched, when nobody
// is logged in.
AccountPeriodItemList FillAccountPeriods();
// The texts of FillAccountPeriods' items.
QStringList AccountPeriodItems();
// The same rules on given values, for any reference day (no store, no
// globals). BillDate is the stored "Bill Date" text; a day number out of
// range counts as 1 (weekly outside 1..7, monthly below 1), a monthly day
// past the month's end as its last day, and a quarterly or yearly text that
// is no date as today's day and month.
// The start of the period that contains Day. FirstPeriod: the start of the
// first period of a user created on Day, where a monthly bill day after the
// creation day steps back to the previous month.
QDate AccountPeriodStart(int AccountType, const QString& BillDate, const QDate& Day,
                         bool FirstPeriod = false);
// The first day after the period that starts at Start.
QDate AccountPeriodEnd(int AccountType, const QString& BillDate, const QDate& Start);
// Every period from the one that contains Creation on; the last is the first
// that ends on or after Until (at least one period).
QList<TAccountPeriod> AccountPeriodList(int AccountType, const QString& BillDate,
                                        const QDate& Creation, const QDate& Until);
// "All Months", then "Month 1 : 15 Mar 99 - 15 Apr 99", ... for the periods.
QStringList AccountPeriodTexts(int AccountType, const QList<TAccountPeriod>& Periods);
// Item Item of those texts alone; empty for an item beyond them.
QString AccountPeriodText(int AccountType, const QList<TAccountPeriod>& Periods, qsizetype Item);

// Fills the account window's AccountComboBox (when it exists) and selects
// the current period.
void FillAccountComboBox();
// Shows the bill and moves on when the current period has ended.
void CheckEndOfAccountPeriod();
