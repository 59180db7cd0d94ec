#pragma once
// The stored user accounts: writing one, and filling the account window's
// user selector and users list from them.

#include <QString>
#include <QStringList>

struct TUserInfo {
    QString LoginName; // compared exactly at log-in
    QString RealName;
    QString Password;     // plain text; may be empty
    QString AccountType;  // "Weekly", "Monthly", "Quarterly" or "Yearly"
    QString BillDate;     // a day number, or a date text in 1998
    int Restrictions = 0; // TRestriction bit set
    int UserNumber = 0;   // the user to overwrite; ignored when adding
    bool IsEdit = false;  // false: add a new user
};

// Writes a new user ("User<NumberOfUsers + 1>") or overwrites user
// UserNumber, as one transaction: a refused write throws RegistryError and
// leaves neither a partial user nor a raised NumberOfUsers. Validates
// nothing; the caller does. Returns true.
bool AddEditUser(TUserInfo UserInfo);
// User UserNumber as stored, missing values as empty texts and 0, marked as
// an edit of that user.
TUserInfo ReadUser(int UserNumber);
// User UserNumber's bill date as stored: a day number or a date text;
// empty when missing.
QString ReadBillDate(int UserNumber);
// Stores BillDate as user UserNumber's bill date. A refused write throws
// RegistryError.
void WriteBillDate(int UserNumber, const QString& BillDate);
// AddEditUser and, for a new user when CopyAdminSetUp, CopyAdminDataToUser
// for that user, together or not at all: a refused write throws
// RegistryError and leaves neither a user nor a raised NumberOfUsers.
void StoreUser(const TUserInfo& UserInfo, bool CopyAdminSetUp);
// The login names of users 1 .. NumberOfUsers, in user order (item i - 1 is
// user i); a user without one gives an empty name.
QStringList LoginNames();
// The password typed matches user UserNumber's stored one, exactly (letter
// case counts; an empty password matches an empty one). False for a user
// who does not exist.
bool PasswordMatches(int UserNumber, const QString& Password);
// Fills UserNameCombo and, while someone is logged in, UsersListView from
// the stored users (row r is user r + 1). Only while the account window
// exists.
void UpdateUsersList();

// Removes user UserNumber with all its data: its key goes, the later users
// move down by one and "NumberOfUsers" and "PreviousUser" are rewritten, in
// one transaction. CurrentUser and PreviousUser follow their users (a
// PreviousUser who is removed becomes 0). The caller logs the removed user
// out first. False (nothing changed) when there is no such user; a refused
// write throws RegistryError and changes nothing.
bool RemoveUser(int UserNumber);
// Gives user UserNumber copies of the administrator's (user 1) alarms,
// programs, time zones of every day type and time-zone preset name; the
// holidays and session records are not copied. One transaction.
void CopyAdminDataToUser(int UserNumber);
