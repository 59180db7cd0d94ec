/*
 * Stores, reads and removes the user accounts kept under "User<n>" keys, and copies the
 * administrator's set-up to a user. Every write path runs inside a store transaction and changes
 * the in-memory NumberOfUsers, PreviousUser and CurrentUser only after the commit, so a thrown
 * RegistryError leaves memory matching the store. StoreUser wraps AddEditUser's transaction in its
 * own and puts the count back itself, because AddEditUser has already raised it. UpdateUsersList
 * reads the same keys back into the account window's selector and Users page.
 */
#include "UserRecords.h"

#include "Alarms.h"
#include "Extended.h"
#include "Programs.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "Users.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <algorithm>

namespace {

// Starts from an empty text, so a value the read does not fill comes back empty.
QString userValue(const QString& Key, const QString& ValueName) {
    QString text;
    ReadRegString(ValueName, Key, text);
    return text;
}

} // namespace

bool AddEditUser(TUserInfo UserInfo) {
    TRACK("Global Unit", "AddEditUser");
    StoreTransaction transaction;

    // The count in memory is raised only once the user is stored.
    const int userCount = UserInfo.IsEdit ? NumberOfUsers : NumberOfUsers + 1;
    // For a new user the key is the one after the last: with 3 users it is "User4".
    const QString key = UserKey(UserInfo.IsEdit ? UserInfo.UserNumber : userCount);
    // Only a new user gets zeroed counts and an empty preset name; an edit keeps its alarms,
    // programs and time zones.
    if (!UserInfo.IsEdit) {
        WriteRegInteger(StoredName::NumberOfTimeZones, key, 0);
        WriteRegInteger(StoredName::NumberOfAlarms, key, 0);
        WriteRegInteger(StoredName::NumberOfPrograms, key, 0);
        WriteRegString(StoredName::CurrentTimezonePresetName, key, QString());
    }
    WriteRegString(StoredName::BillDate, key, UserInfo.BillDate);
    WriteRegString(StoredName::LoginName, key, UserInfo.LoginName);
    WriteRegString(StoredName::RealName, key, UserInfo.RealName);
    WriteRegString(StoredName::AccountType, key, UserInfo.AccountType);
    if (!UserInfo.IsEdit)
        WriteRegString(StoredName::CreationDate, key, DateToStr(TheClock().Today()));
    WriteRegString(StoredName::Password, key, UserInfo.Password);
    WriteRegInteger(StoredName::Restrictions, key, UserInfo.Restrictions);
    // Rewritten on an edit too, with the unchanged count.
    WriteRegInteger(StoredName::NumberOfUsers, StoredName::General, userCount);

    transaction.commit();
    NumberOfUsers = userCount;
    return true;
}

TUserInfo ReadUser(int UserNumber) {
    TUserInfo info;
    const QString key = UserKey(UserNumber);
    info.LoginName = userValue(key, StoredName::LoginName);
    info.RealName = userValue(key, StoredName::RealName);
    info.Password = userValue(key, StoredName::Password);
    info.AccountType = userValue(key, StoredName::AccountType);
    info.BillDate = userValue(key, StoredName::BillDate);
    ReadRegInteger(StoredName::Restrictions, key, info.Restrictions);
    info.UserNumber = UserNumber;
    info.IsEdit = true;
    return info;
}

QString ReadBillDate(int UserNumber) {
    return userValue(UserKey(UserNumber), StoredName::BillDate);
}

void WriteBillDate(int UserNumber, const QString& BillDate) {
    WriteRegString(StoredName::BillDate, UserKey(UserNumber), BillDate);
}

void StoreUser(const TUserInfo& UserInfo, bool CopyAdminSetUp) {
    const int usersBefore = NumberOfUsers;
    try {
        StoreTransaction transaction;
        // AddEditUser raises NumberOfUsers before this outer transaction commits, so NumberOfUsers
        // is the new user's number for the copy below, and the catch must undo it.
        AddEditUser(UserInfo);
        if (CopyAdminSetUp && !UserInfo.IsEdit)
            CopyAdminDataToUser(NumberOfUsers);
        transaction.commit();
    } catch (...) {
        // The count went up with the user, who is not stored after all.
        NumberOfUsers = usersBefore;
        throw;
    }
}

QStringList LoginNames() {
    QStringList names;
    for (int i = 1; i <= NumberOfUsers; ++i)
        names << userValue(UserKey(i), StoredName::LoginName);
    return names;
}

bool PasswordMatches(int UserNumber, const QString& Password) {
    // The range check comes first, so no key of a user beyond the count is read.
    if (UserNumber < 1 || UserNumber > NumberOfUsers)
        return false;
    return userValue(UserKey(UserNumber), StoredName::Password) == Password;
}

void UpdateUsersList() {
    TRACK("Global Unit", "UpdateUsersList");
    AccountWindowView* window = AccountWindow();
    if (!window)
        return;

    const QStringList loginNames = LoginNames();
    // The selector is filled even when logged out; the first name is selected, or none when there
    // are no users.
    window->SetUserNameItems(loginNames, loginNames.isEmpty() ? -1 : 0);

    // Logged out, the selector is there to pick a user; the list is not.
    const bool listUsers = NumberOfUsers > 0 && LoggedIn;
    QList<UsersPageView::UserRow> rows;
    if (listUsers) {
        for (int i = 1; i <= NumberOfUsers; ++i) {
            const QString key = UserKey(i);
            rows.append({userValue(key, StoredName::LoginName),
                         userValue(key, StoredName::RealName),
                         userValue(key, StoredName::AccountType),
                         userValue(key, StoredName::CreationDate)});
        }
    }
    if (UsersPageView* page = UsersPage())
        page->SetUsersRows(rows, rows.isEmpty() ? -1 : 0);
    if (listUsers)
        CheckRestrictions();
}

bool RemoveUser(int UserNumber) {
    TRACK("Global Unit", "RemoveUser");
    if (!RegistryObject)
        throw RegistryError("The Wendrel database is not open.");
    if (UserNumber < 1 || UserNumber > NumberOfUsers)
        return false;
    // Maps a user number to its number after the removal: removing user 2 of 4 gives 2 → 0, 3 → 2,
    // 4 → 3 and 1 → 1.
    const auto renumbered = [UserNumber](int user) {
        if (user == UserNumber)
            return 0;
        return user > UserNumber ? user - 1 : user;
    };
    StoreTransaction transaction;
    DeleteRegKey(UserKey(UserNumber));
    // The later keys move down one in ascending order, so slot j is free (deleted or already
    // moved) when user j + 1 arrives: with 4 users and user 2 removed, User3 goes to User2, then
    // User4 to User3.
    for (int j = UserNumber; j < NumberOfUsers; ++j)
        MoveRegKey(UserKey(j + 1), UserKey(j));
    WriteRegInteger(StoredName::NumberOfUsers, StoredName::General, NumberOfUsers - 1);
    WriteRegInteger(StoredName::PreviousUser, StoredName::General, renumbered(PreviousUser));
    transaction.commit();

    // The globals follow only after the commit, so a refused write leaves them as they were.
    --NumberOfUsers;
    PreviousUser = renumbered(PreviousUser);
    CurrentUser = renumbered(CurrentUser);
    return true;
}

void CopyAdminDataToUser(int UserNumber) {
    TRACK("Global Unit", "CopyAdminDataToUser");
    if (!RegistryObject)
        throw RegistryError("The Wendrel database is not open.");
    RegistryStore& store = *RegistryObject;
    const QString from = UserKey(1);
    const QString to = UserKey(UserNumber);
    // Counts come from user 1's key, bounded by the keys that exist, and a negative count becomes
    // 0 so the loops below copy nothing.
    const auto count = [&from](const QString& CountName) {
        return std::max(0, ReadBoundedKeyCount(CountName, from));
    };
    const auto copyKey = [&store](const QString& From, const QString& To) {
        copyRegKey(store, ProductPath(From), ProductPath(To));
    };

    RegistryStore::Transaction transaction(store);
    const int alarms = count(StoredName::NumberOfAlarms);
    const int programs = count(StoredName::NumberOfPrograms);
    for (int k = 1; k <= alarms; ++k)
        copyKey(AlarmKey(1, k), AlarmKey(UserNumber, k));
    for (int k = 1; k <= programs; ++k)
        copyKey(ProgramKey(1, k), ProgramKey(UserNumber, k));
    // Day types start at index 1; index 0 of DayTypeNames is not copied.
    for (int day = 1; day < DayTypeNames.size(); ++day) {
        const int zones = std::max(0, ReadTimeZoneCount(1, day));
        // The day-type key is created for every day type, even one with no zones to copy.
        store.createKey(ProductPath(to + '\\' + DayTypeNames[day]));
        for (int z = 1; z <= zones; ++z)
            copyKey(TimeZoneKey(1, day, z), TimeZoneKey(UserNumber, day, z));
        WriteTimeZoneCount(UserNumber, day, zones);
    }
    // The counts are written after the keys they count, all in the same transaction.
    WriteRegInteger(StoredName::NumberOfAlarms, to, alarms);
    WriteRegInteger(StoredName::NumberOfPrograms, to, programs);
    QString presetName;
    ReadRegString(StoredName::CurrentTimezonePresetName, from, presetName);
    WriteRegString(StoredName::CurrentTimezonePresetName, to, presetName);
    transaction.commit();
}
