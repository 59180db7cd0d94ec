#pragma once
// The names of the database's keys and values that more than one file reads
// or writes: the keys below the product key, a user's own values, and the
// count and item prefix of each list a user holds. The values of one item of
// a list (an alarm's, a zone's, a program's, a session's fields) are named by
// the file that owns that record, and the settings by Settings.cpp's table.
// Each is the stored text itself: a change here changes the database format.

#include <QString>

namespace StoredName {

// Below the product key.
inline const QString General = QStringLiteral("General");       // the users
inline const QString Properties = QStringLiteral("Properties"); // the settings
inline const QString User = QStringLiteral("User");             // "User<n>", n from 1

// In "General".
inline const QString NumberOfUsers = QStringLiteral("NumberOfUsers");
inline const QString PreviousUser = QStringLiteral("PreviousUser");

// A user's own values, in "User<n>".
inline const QString LoginName = QStringLiteral("Login Name");
inline const QString RealName = QStringLiteral("Real Name");
inline const QString Password = QStringLiteral("Password");
inline const QString AccountType = QStringLiteral("Account Type");
inline const QString BillDate = QStringLiteral("Bill Date");
inline const QString CreationDate = QStringLiteral("Creation Date");
inline const QString Restrictions = QStringLiteral("Restrictions");
// The time-zone preset last loaded or saved; the settings keep one too.
inline const QString CurrentTimezonePresetName = QStringLiteral("CurrentTimezonePresetName");

// A user's lists: each one's count, and the prefix its items' names carry
// with their number from 1.
// In "User<n>"; the items are the keys "User<n>\Alarm<k>".
inline const QString NumberOfAlarms = QStringLiteral("NumberOfAlarms");
inline const QString Alarm = QStringLiteral("Alarm");
// In "User<n>"; the items are the keys "User<n>\Programs<k>".
inline const QString NumberOfPrograms = QStringLiteral("NumberOfPrograms");
inline const QString Programs = QStringLiteral("Programs");
// In each day type's key "User<n>\<day type>", whose items are the keys
// "TimeZone<k>" below it; a new user also gets a count of 0 in "User<n>".
inline const QString NumberOfTimeZones = QStringLiteral("NumberOfTimeZones");
inline const QString TimeZone = QStringLiteral("TimeZone");
// The key "User<n>\Holidays", holding the count and the values "Holiday<i>".
inline const QString Holidays = QStringLiteral("Holidays");
inline const QString NumberOfHolidays = QStringLiteral("NumberOfHolidays");
inline const QString Holiday = QStringLiteral("Holiday");
// The key "User<n>\Session Info", with a key per day below it holding the
// day's count and the values "Session<k>-<field>".
inline const QString SessionInfo = QStringLiteral("Session Info");
inline const QString NumberOfSessions = QStringLiteral("NumberOfSessions");
inline const QString Session = QStringLiteral("Session");

} // namespace StoredName
