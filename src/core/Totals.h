#pragma once
// Daily and account-period totals from the session records.

#include <QString>
#include <QStringList>

class RegistryStore;

// A day's session count and its sessions' time online and cost.
struct DayTotals {
    int sessions = 0;
    qint64 seconds = 0;   // the integer of each time online (0 when none)
    double timeValue = 0; // the float of each time online, for charts
    double cost = 0;
};

// Reads CurrentUser's day records as ReadRegInteger and GetFromDataFile do
// (a value of another type, or an absurdly long one, is missing), each
// day's values in one store read. A long walk should hold one read
// transaction around its calls.
class DayReader {
public:
    explicit DayReader(const RegistryStore& Store);
    // The day whose key ends in DateText (the short date text).
    DayTotals read(const QString& DateText);

private:
    DayTotals readTogether(const QString& Path);
    DayTotals readEach(const QString& Path);
    void addSingly(DayTotals& Day, const QString& Path, int Session);
    int sessionsTogether() const;
    void growTogether(int Sessions);

    const RegistryStore& m_store;
    const QString m_prefix;
    // The count, then each session's time online and cost.
    QStringList m_names{QStringLiteral("NumberOfSessions")};
};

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
