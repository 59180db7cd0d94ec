#pragma once
// Daily and account-period totals from the session records.

#include "StoredNames.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RegistryStore;
struct RegValue;

// A day's session count and its sessions' time online and cost.
struct DayTotals {
    int sessions = 0;
    qint64 seconds = 0;   // the integer of each time online (0 when none)
    double timeValue = 0; // the float of each time online, for charts
    double cost = 0;
};

// One recorded session as the lists show it.
struct SessionRecord {
    int Session = 0; // its number k within its day ("Session<k>-...")
    QString StartTime, EndTime;
    int Seconds = 0; // "-Time Online"; text that is no whole number is 0
    double Cost = 0;
};

// Reads CurrentUser's day records as ReadRegInteger and GetFromDataFile do
// (a value of another type, or an absurdly long one, is missing), each
// day's values in one store read. A long walk should hold one read
// transaction around its calls.
class DayReader {
public:
    // WithTimes: the sessions' start and end times are read too, for the
    // lists.
    explicit DayReader(const RegistryStore& Store, bool WithTimes = false);
    // The day whose key ends in DateText (the short date text). Records,
    // when given, receives the day's sessions in order.
    DayTotals read(const QString& DateText, QList<SessionRecord>* Records = nullptr);

private:
    DayTotals readTogether(const QString& Path, QList<SessionRecord>* Records);
    DayTotals readEach(const QString& Path, QList<SessionRecord>* Records);
    void addSingly(DayTotals& Day, const QString& Path, int Session, QList<SessionRecord>* Records);
    // The day's count bounded by the sessions its values carry.
    int boundedSessions(const QString& Path, const std::optional<RegValue>& Count) const;
    int sessionsTogether() const;
    void growTogether(int Sessions);

    const RegistryStore& m_store;
    const QString m_prefix;
    // Time online and cost first, then (for the lists) start and end.
    QList<int> m_fields;
    // The count, then each session's fields.
    QStringList m_names{StoredName::NumberOfSessions};
};

// Seconds as "hh:mm:ss", hours not wrapped at 24.
QString OnlineIntegerToString(int Seconds);
// DailyTimeOnline and DailyCost from today's records of CurrentUser.
void CalculateDailyTotals();
// AccountSessions, AccountTimeOnline and AccountCost for the days from
// StartDate up to, not including, EndDate.
void CalculateAccountTotals(const QString& StartDate, const QString& EndDate);

// What a report's chart shows of the logged-in user's days, each walk read
// in one snapshot. Bar gets each bar's value once known, in order: Field's
// figure of its days, the cost for sfCost, the time online's float
// (seconds) for sfTimeOnline. The totals are those of every day read.
// Without a store there are no bars.
struct ReportTotals {
    qint64 Sessions = 0;
    qint64 Seconds = 0; // the integers of the times online
    double Cost = 0;
};
using ReportBar = std::function<void(double Value)>;
// A bar per day from Start up to, not including, End; none when either is
// no date.
ReportTotals ReadPeriodDayBars(const QDate& Start, const QDate& End, int Field,
                               const ReportBar& Bar);
// A bar per day of the month.
ReportTotals ReadMonthDayBars(int Month, int Year, int Field, const ReportBar& Bar);
// A bar per month of the year: the sum of its days.
ReportTotals ReadYearMonthBars(int Year, int Field, const ReportBar& Bar);
// A bar per weekday, Monday first: the average of the year's days of that
// weekday that have sessions, 0 when none has.
ReportTotals ReadYearWeekdayBars(int Year, int Field, const ReportBar& Bar);

// The recorded sessions of one day, in order.
struct SessionDay {
    QDate Date;
    QString DateText; // the day's key
    QList<SessionRecord> Sessions;
};
// The logged-in user's sessions from Start up to, not including, End: the
// days that have any, in date order, read in one snapshot.
QList<SessionDay> ReadSessionDays(const QDate& Start, const QDate& End);
// The same, read day by day.
QList<SessionDay> WalkSessionDays(const QDate& Start, const QDate& End);

// The days of item Item of an account-period list of Count items (item 0:
// all periods) from AccountPeriods: Start, and End the first day after.
// False, with no days, when the item names no period.
bool AccountPeriodRange(int Item, int Count, QDate& Start, QDate& End);

// A session's cost as the lists show it: one decimal more than other money,
// so that it visibly moves from second to second; none for a currency
// without decimals.
QString SessionCostText(double Cost);

// Refills the account window's session list with the sessions of the period
// chosen in its AccountComboBox (or of all periods), and sets DailyCost and
// DailyTimeOnline from the days it lists. Does nothing without the window.
void UpdateSessionInfoList();
