#include "Periods.h"

#include "Extended.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "Totals.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QDateTime>

#include <algorithm>

QList<TAccountPeriod> AccountPeriods;

const int DaysInMonth[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

enum { atWeekly = 0, atMonthly = 1, atQuarterly = 2, atYearly = 3 };

// Reads the user's "Account Type" into AccountType and returns the user's
// "Bill Date".
QString readAccountTerms() {
    QString type, billDate;
    ReadRegString(StoredName::AccountType, UserKey(CurrentUser), type);
    ReadRegString(StoredName::BillDate, UserKey(CurrentUser), billDate);
    AccountType = AccountTypeStringToInteger(type);
    return billDate;
}

// A date with the day clamped to the month's length (months 1..12).
QDate clampedDate(int Year, int Month, int Day) {
    return QDate(Year, Month, qBound(1, Day, DaysPerMonth(Month, Year)));
}

// The month Months after (or before) Month of Year, as (year, month 1..12).
void shiftMonth(int& Year, int& Month, int Months) {
    const int index = Year * 12 + (Month - 1) + Months;
    Year = index / 12;
    Month = index % 12 + 1;
}

// A weekday or month-day number; anything else, and a number below 1,
// counts as 1, as log-in would repair it.
int billDayNumber(const QString& BillDate) {
    bool ok = false;
    const int day = BillDate.trimmed().toInt(&ok);
    return ok && day >= 1 ? day : 1;
}

// Only the day and month of a quarterly or yearly bill date count. A text
// that is no date (log-in repairs it before this runs) is taken as today.
QDate billDateValue(const QString& BillDate) {
    const QDate date = StrToDate(BillDate);
    return date.isValid() ? date : TheClock().Today();
}

QString periodDateText(const QDate& Date) {
    return FormatDateTime(QStringLiteral("dd mmm yy"), QDateTime(Date, QTime(0, 0)));
}

} // namespace

int DaysPerMonth(int Month, int Year) {
    if (Month < 0 || Month > 12)
        return 0;
    if (Month == 2 && QDate::isLeapYear(Year))
        return 29;
    return DaysInMonth[Month];
}

int DaysPerYear(int Year) {
    return QDate::isLeapYear(Year) ? 366 : 365;
}

const QStringList AccountTypeNames = {QStringLiteral("Weekly"), QStringLiteral("Monthly"),
                                      QStringLiteral("Quarterly"), QStringLiteral("Yearly")};

int AccountTypeStringToInteger(const QString& AccountTypeText) {
    for (int type = atMonthly; type <= atYearly; ++type)
        if (AccountTypeText.compare(AccountTypeNames[type], Qt::CaseInsensitive) == 0)
            return type;
    return atWeekly;
}

QString AccountPeriodName(int AccountType) {
    switch (AccountType) {
    case atMonthly:
        return QStringLiteral("Month");
    case atQuarterly:
        return QStringLiteral("Quarter");
    case atYearly:
        return QStringLiteral("Year");
    default:
        return QStringLiteral("Week");
    }
}

QDate AccountPeriodStart(int AccountType, const QString& BillDate, const QDate& Day,
                         bool FirstPeriod) {
    switch (AccountType) {
    case atMonthly: {
        const int b = billDayNumber(BillDate);
        const int clamped = qMin(b, DaysPerMonth(Day.month(), Day.year()));
        const bool stepBack = FirstPeriod ? b > Day.day() : Day.day() < clamped;
        if (!stepBack)
            return QDate(Day.year(), Day.month(), clamped);
        int year = Day.year(), month = Day.month();
        shiftMonth(year, month, -1);
        return clampedDate(year, month, b);
    }
    case atQuarterly: {
        const QDate bill = billDateValue(BillDate);
        const int quarterStart = (Day.month() - 1) / 3 * 3 + 1;
        const int offset = (bill.month() - 1) % 3;
        const QDate candidate = clampedDate(Day.year(), quarterStart + offset, bill.day());
        if (Day >= candidate)
            return candidate;
        int year = candidate.year(), month = candidate.month();
        shiftMonth(year, month, -3);
        return clampedDate(year, month, bill.day());
    }
    case atYearly: {
        // Compared with the bill day as it falls in Day's year, so a
        // 29 February bill date is 28 February in common years.
        const QDate bill = billDateValue(BillDate);
        const QDate thisYear = clampedDate(Day.year(), bill.month(), bill.day());
        if (Day >= thisYear)
            return thisYear;
        return clampedDate(Day.year() - 1, bill.month(), bill.day());
    }
    default: {
        int b = billDayNumber(BillDate);
        if (b > 7)
            b = 1;
        const int weekday = DayOfWeekMondayFirst(Day);
        const QDate day = weekday < b ? Day.addDays(-7) : Day;
        return day.addDays(b - weekday);
    }
    }
}

QDate AccountPeriodEnd(int AccountType, const QString& BillDate, const QDate& Start) {
    switch (AccountType) {
    case atMonthly: {
        int year = Start.year(), month = Start.month();
        shiftMonth(year, month, 1);
        return clampedDate(year, month, billDayNumber(BillDate));
    }
    case atQuarterly: {
        int year = Start.year(), month = Start.month();
        shiftMonth(year, month, 3);
        return clampedDate(year, month, billDateValue(BillDate).day());
    }
    case atYearly: {
        // The same bill day a year on, which is where the next period
        // starts: no day in two periods, none in neither.
        const QDate bill = billDateValue(BillDate);
        return clampedDate(Start.year() + 1, bill.month(), bill.day());
    }
    default:
        return Start.addDays(7);
    }
}

QList<TAccountPeriod> AccountPeriodList(int AccountType, const QString& BillDate,
                                        const QDate& Creation, const QDate& Until) {
    QList<TAccountPeriod> periods;
    if (!Creation.isValid())
        return periods;
    QDate day = AccountPeriodStart(AccountType, BillDate, Creation, true);
    do {
        const QDate next = AccountPeriodEnd(AccountType, BillDate, day);
        periods.append({day, next});
        day = next;
    } while (day < Until);
    return periods;
}

QString AccountPeriodText(int AccountType, const QList<TAccountPeriod>& Periods, qsizetype Item) {
    const QString name = AccountPeriodName(AccountType);
    if (Item == 0)
        return QStringLiteral("All ") + name + QLatin1Char('s');
    if (Item < 0 || Item > Periods.size())
        return QString();
    const TAccountPeriod& period = Periods[Item - 1];
    return name + QLatin1Char(' ') + QString::number(Item) + QStringLiteral(" : ") +
           periodDateText(period.StartDate) + QStringLiteral(" - ") +
           periodDateText(period.EndDate);
}

QStringList AccountPeriodTexts(int AccountType, const QList<TAccountPeriod>& Periods) {
    QStringList items;
    items.reserve(Periods.size() + 1);
    for (qsizetype k = 0; k <= Periods.size(); ++k)
        items.append(AccountPeriodText(AccountType, Periods, k));
    return items;
}

QString AccountPeriodItemList::text(qsizetype Item) const {
    return Item < count() ? AccountPeriodText(AccountType, Periods, Item) : QString();
}

QStringList AccountPeriodItemList::texts() const {
    return Periods.isEmpty() ? QStringList() : AccountPeriodTexts(AccountType, Periods);
}

QString CalculateAccountStartDate() {
    TRACK("Global Unit", "CalculateAccountStartDate");
    const QString billDate = readAccountTerms();
    return DateToStr(AccountPeriodStart(AccountType, billDate, TheClock().Today()));
}

QString CalculateEndAccountDate(const QString& StartDate) {
    TRACK("Global Unit", "CalculateEndAccountDate");
    const QDate start = StrToDate(StartDate);
    if (!start.isValid())
        return QString();
    QString billDate;
    ReadRegString(StoredName::BillDate, UserKey(CurrentUser), billDate);
    return DateToStr(AccountPeriodEnd(AccountType, billDate, start));
}

// The periods listed reach back this many years at the most.
constexpr int MostYearsListed = 100;

AccountPeriodItemList FillAccountPeriods() {
    TRACK("Global Unit", "FillAccountComboBox");
    if (!LoggedIn)
        return {};
    const QString billDate = readAccountTerms();

    const QDate today = TheClock().Today();
    // A creation date that cannot be read starts the list at the current
    // period rather than failing.
    QDate creation = StrToDate(UserCreationDate);
    if (!creation.isValid())
        creation = StrToDate(AccountStartDate);
    if (!creation.isValid())
        creation = today;
    // A creation date centuries back is damage: it would list tens of
    // thousands of periods and make every total walk them.
    creation = std::max(creation, today.addYears(-MostYearsListed));
    QDate until = StrToDate(AccountEndDate);
    if (!until.isValid())
        until = AccountPeriodEnd(AccountType, billDate,
                                 AccountPeriodStart(AccountType, billDate, today));

    AccountPeriodItemList items;
    items.AccountType = AccountType;
    items.Periods = AccountPeriodList(AccountType, billDate, creation, until);
    AccountPeriods.clear();
    AccountPeriods.reserve(items.Periods.size() + 1);
    AccountPeriods.append(TAccountPeriod{}); // item 0: all periods
    AccountPeriods.append(items.Periods);
    return items;
}

QStringList AccountPeriodItems() {
    return FillAccountPeriods().texts();
}

void FillAccountComboBox() {
    TRACK("Global Unit", "FillAccountComboBox");
    if (!LoggedIn)
        return;
    const AccountPeriodItemList items = FillAccountPeriods();
    if (SessionsPageView* page = SessionsPage())
        page->SetAccountPeriodItems(items, items.count() >= 2 ? int(items.count()) - 1 : -1);
}

void CheckEndOfAccountPeriod() {
    TRACK("Global Unit", "CheckEndOfAccountPeriod");
    const QDate end = StrToDate(AccountEndDate);
    // An end that cannot be read is no reason for a bill; the period is
    // only worked out afresh.
    if (end.isValid()) {
        if (TheClock().Today() < end)
            return;
        if (DisplayBillWindow) {
            if (BillView* bill = Bill())
                bill->ShowEndOfPeriodBill();
        }
    }
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    if (!LoggedIn)
        return;
    CalculateAccountTotals(AccountStartDate, AccountEndDate);
    if (AccountWindow()) {
        UpdateSessionInfoList();
        // The bill is modal: the window may have gone while it was shown.
        FillAccountComboBox();
    }
}
