#include "UserRecords.h"

#include "Extended.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "Users.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <algorithm>

namespace {

const char* const LoginNameName = "Login Name";
const char* const RealNameName = "Real Name";
const char* const PasswordName = "Password";
const char* const AccountTypeName = "Account Type";
const char* const BillDateName = "Bill Date";
const char* const CreationDateName = "Creation Date";
const QString RestrictionsName = QStringLiteral("Restrictions");

QString userValue(const QString& Key, const char* ValueName) {
    QString text;
    ReadRegString(QLatin1String(ValueName), Key, text);
    return text;
}

} // namespace

bool AddEditUser(TUserInfo UserInfo) {
    TRACK("Global Unit", "AddEditUser");
    if (!RegistryObject)
        throw RegistryError("The Wendrel database is not open.");
    RegistryStore::Transaction transaction(*RegistryObject);

    // The count in memory is raised only once the user is stored.
    const int userCount = UserInfo.IsEdit ? NumberOfUsers : NumberOfUsers + 1;
    const QString key = UserKey(UserInfo.IsEdit ? UserInfo.UserNumber : userCount);
    if (!UserInfo.IsEdit) {
        WriteRegInteger(QStringLiteral("NumberOfTimeZones"), key, 0);
        WriteRegInteger(QStringLiteral("NumberOfAlarms"), key, 0);
        WriteRegInteger(QStringLiteral("NumberOfPrograms"), key, 0);
        WriteRegString(QStringLiteral("CurrentTimezonePresetName"), key, QString());
    }
    WriteRegString(QLatin1String(BillDateName), key, UserInfo.BillDate);
    WriteRegString(QLatin1String(LoginNameName), key, UserInfo.LoginName);
    WriteRegString(QLatin1String(RealNameName), key, UserInfo.RealName);
    WriteRegString(QLatin1String(AccountTypeName), key, UserInfo.AccountType);
    if (!UserInfo.IsEdit)
        WriteRegString(QLatin1String(CreationDateName), key, DateToStr(TheClock().Today()));
    WriteRegString(QLatin1String(PasswordName), key, UserInfo.Password);
    WriteRegInteger(RestrictionsName, key, UserInfo.Restrictions);
    WriteRegInteger(QStringLiteral("NumberOfUsers"), QStringLiteral("General"), userCount);

    transaction.commit();
    NumberOfUsers = userCount;
    return true;
}

TUserInfo ReadUser(int UserNumber) {
    TUserInfo info;
    const QString key = UserKey(UserNumber);
    info.LoginName = userValue(key, LoginNameName);
    info.RealName = userValue(key, RealNameName);
    info.Password = userValue(key, PasswordName);
    info.AccountType = userValue(key, AccountTypeName);
    info.BillDate = userValue(key, BillDateName);
    ReadRegInteger(RestrictionsName, key, info.Restrictions);
    info.UserNumber = UserNumber;
    info.IsEdit = true;
    return info;
}

void StoreUser(const TUserInfo& UserInfo, bool CopyAdminSetUp) {
    const int usersBefore = NumberOfUsers;
    try {
        StoreTransaction transaction;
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
        names << userValue(UserKey(i), LoginNameName);
    return names;
}

bool PasswordMatches(int UserNumber, const QString& Password) {
    if (UserNumber < 1 || UserNumber > NumberOfUsers)
        return false;
    return userValue(UserKey(UserNumber), PasswordName) == Password;
}

void UpdateUsersList() {
    TRACK("Global Unit", "UpdateUsersList");
    AccountWindowView* window = AccountWindow();
    if (!window)
        return;

    const QStringList loginNames = LoginNames();
    window->SetUserNameItems(loginNames, loginNames.isEmpty() ? -1 : 0);

    // Logged out, the selector is there to pick a user; the list is not.
    const bool listUsers = NumberOfUsers > 0 && LoggedIn;
    QList<UsersPageView::UserRow> rows;
    if (listUsers) {
        for (int i = 1; i <= NumberOfUsers; ++i) {
            const QString key = UserKey(i);
            rows.append({userValue(key, LoginNameName), userValue(key, RealNameName),
                         userValue(key, AccountTypeName), userValue(key, CreationDateName)});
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
    const auto renumbered = [UserNumber](int user) {
        if (user == UserNumber)
            return 0;
        return user > UserNumber ? user - 1 : user;
    };
    RegistryStore::Transaction transaction(*RegistryObject);
    DeleteRegKey(UserKey(UserNumber));
    for (int j = UserNumber; j < NumberOfUsers; ++j)
        MoveRegKey(UserKey(j + 1), UserKey(j));
    WriteRegInteger(QStringLiteral("NumberOfUsers"), QStringLiteral("General"), NumberOfUsers - 1);
    WriteRegInteger(QStringLiteral("PreviousUser"), QStringLiteral("General"),
                    renumbered(PreviousUser));
    transaction.commit();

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
    const auto count = [](const char* name, const QString& key) {
        return std::max(0, ReadBoundedKeyCount(QLatin1String(name), key));
    };
    const auto copyItem = [&](const QString& item) {
        copyRegKey(store, ProductPath(from + '\\' + item), ProductPath(to + '\\' + item));
    };

    RegistryStore::Transaction transaction(store);
    const int alarms = count("NumberOfAlarms", from);
    const int programs = count("NumberOfPrograms", from);
    for (int k = 1; k <= alarms; ++k)
        copyItem(QStringLiteral("Alarm") + QString::number(k));
    for (int k = 1; k <= programs; ++k)
        copyItem(QStringLiteral("Programs") + QString::number(k));
    for (int day = 1; day < DayTypeNames.size(); ++day) {
        const QString dayName = DayTypeNames[day];
        const int zones = count("NumberOfTimeZones", from + '\\' + dayName);
        store.createKey(ProductPath(to + '\\' + dayName));
        for (int z = 1; z <= zones; ++z)
            copyItem(dayName + QStringLiteral("\\TimeZone") + QString::number(z));
        WriteRegInteger(QStringLiteral("NumberOfTimeZones"), to + '\\' + dayName, zones);
    }
    WriteRegInteger(QStringLiteral("NumberOfAlarms"), to, alarms);
    WriteRegInteger(QStringLiteral("NumberOfPrograms"), to, programs);
    QString presetName;
    ReadRegString(QStringLiteral("CurrentTimezonePresetName"), from, presetName);
    WriteRegString(QStringLiteral("CurrentTimezonePresetName"), to, presetName);
    transaction.commit();
}
