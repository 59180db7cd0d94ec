/*
 * Seeds and inspects user 1 of the test store: LogInMonthlyUser writes that user's registry values
 * and sets the login globals, and the other helpers write, count and read the user's sessions by
 * date and index, with the day's count kept under the key SessionDayKey builds.
 */
#include "UserSessions.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/State.h"

void LogInMonthlyUser() {
    WriteRegInteger("NumberOfUsers", "General", 1);
    WriteRegString("Login Name", "User1", "ann");
    WriteRegString("Account Type", "User1", "Monthly");
    WriteRegString("Bill Date", "User1", "1");
    WriteRegString("Creation Date", "User1", "15/01/2025");
    CurrentUser = 1;
    LoginName = "ann";
    LoggedIn = true;
    UserCreationDate = "15/01/2025";
    // The end date is derived from the start date, so the start is worked out first.
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);
}

void WriteSessionTimes(const QString& date, int k, const QString& start, const QString& end,
                       const QString& seconds, const QString& cost) {
    WriteToDataFile(1, date, k, start, sfStartTime);
    WriteToDataFile(1, date, k, end, sfEndTime);
    WriteToDataFile(1, date, k, seconds, sfTimeOnline);
    WriteToDataFile(1, date, k, cost, sfCost);
}

void SetDaySessionCount(const QString& date, int count) {
    WriteRegInteger("NumberOfSessions", SessionDayKey(1, date), count);
}

int DaySessionCount(const QString& date) {
    // Starts at 0, which is what is returned whenever ReadRegInteger leaves it unset.
    int count = 0;
    ReadRegInteger("NumberOfSessions", SessionDayKey(1, date), count);
    return count;
}

QString SessionField(const QString& date, int k, int f) {
    QString value;
    GetFromDataFile(1, date, k, value, f);
    return value;
}
