#include "Users.h"

#include "Dialogs.h"
#include "Extended.h"
#include "Lists.h"
#include "Periods.h"
#include "Registry.h"
#include "Settings.h"
#include "Tariff.h"
#include "Totals.h"
#include "UserRecords.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

namespace {

// Weekly and monthly bill dates are day numbers: weekly 1 (Monday) to 7,
// monthly from 1 (days past a month's end count as its last day). Anything
// else would give a period that starts in the future or on no date.
bool usableBillDay(const QString& BillDate, int Type) {
    bool isNumber = false;
    const int day = BillDate.toInt(&isNumber);
    if (!isNumber || day < 1)
        return false;
    return Type != 0 || day <= 7;
}

// Puts a usable "Bill Date" in place of one the period rules cannot use.
void repairBillDate(const QString& Key) {
    QString billDate;
    ReadRegString(QStringLiteral("Bill Date"), Key, billDate);
    if (AccountType == 0 || AccountType == 1) {
        if (!usableBillDay(billDate, AccountType))
            WriteRegString(QStringLiteral("Bill Date"), Key, QStringLiteral("1"));
    } else if (!StrToDate(billDate).isValid()) {
        WriteRegString(QStringLiteral("Bill Date"), Key, DateToStr(TheClock().Today()));
    }
}

} // namespace

void LoginUser() {
    TRACK("Global Unit", "LoginUser");
    if (NumberOfUsers == 0 || PreviousUser == 0) {
        ShowLoginForm();
        return;
    }
    const QString key = UserKey(CurrentUser);

    // A value missing from this user's record must not leave the previous
    // user's value in force (restrictions above all).
    UserCreationDate.clear();
    LoginName.clear();
    Restrictions = 0;
    NumberOfAlarms = 0;
    NumberOfPrograms = 0;
    ReadRegString(QStringLiteral("Creation Date"), key, UserCreationDate);
    ReadRegString(QStringLiteral("Login Name"), key, LoginName);
    ReadRegInteger(QStringLiteral("Restrictions"), key, Restrictions);
    ReadRegInteger(QStringLiteral("NumberOfAlarms"), key, NumberOfAlarms);
    ReadRegInteger(QStringLiteral("NumberOfPrograms"), key, NumberOfPrograms);

    QString accountTypeText;
    ReadRegString(QStringLiteral("Account Type"), key, accountTypeText);
    AccountType = AccountTypeStringToInteger(accountTypeText);

    // No such user: back to the login dialog before anything is written, so
    // a stale user number never leaves a stray key behind.
    if (LoginName.isEmpty() || CurrentUser < 1 || CurrentUser > NumberOfUsers) {
        PreviousUser = 0;
        ShowLoginForm();
        return;
    }

    repairBillDate(key);
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);

    LoggedIn = true;
    OnlineDetection = false;
    ToggleOnlineDetection();

    CalculateAccountTotals(AccountStartDate, AccountEndDate);

    if (TrayMenuView* tray = TrayMenu()) {
        tray->SetTrayItemEnabled(TrayItem::CloseSession, false);
        tray->SetTrayItemEnabled(TrayItem::OpenSession, true);
        tray->SetTrayItemEnabled(TrayItem::Settings, true);
        tray->SetTrayItemEnabled(TrayItem::UserLogOut, true);
        tray->SetTrayItemEnabled(TrayItem::AutomaticOnlineDetection, (Restrictions & 1) == 0);
    }

    DisplayedDayType = CalculateCurrentDay();
    CalculateDailyTotals();

    if (AccountWindowView* window = AccountWindow()) {
        FillAccountComboBox();
        CheckRestrictions();
        window->SetDisplayedDay(DisplayedDayType);
        UpdateTimeZoneList();
        SelectTimeZone(DetermineCurrentTimeZone());
        UpdateAlarmsList();
        UpdateSessionInfoList();
        UpdateProgramsList();
        if (LoginName.toUpper() == QLatin1String("ADMIN"))
            UpdateUsersList();
        if (IsAdmin) {
            window->SetStatusPanel(0, QStringLiteral("ADMIN"));
            window->SetUserSwitchVisible(true);
        } else {
            window->SetStatusPanel(0, LoginName);
            window->SetUserSwitchVisible(false);
            window->ShowPage(QStringLiteral("TabSheet2"));
        }
        window->SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
        window->SetCommandEnabled(QStringLiteral("Disableautosessionopenclose2"), AutoOpenSession);
        window->SetCommandEnabled(QStringLiteral("CloseSession1"), false);
        window->SetCommandEnabled(QStringLiteral("ToolButton6"), false);
        window->SetCommandEnabled(QStringLiteral("ToolButton3"), true);
        window->SetCommandEnabled(QStringLiteral("Logout2"), true);
    }

    CheckEndOfAccountPeriod();
}

void LogOutUser() {
    TRACK("Global Unit", "LogOutUser");
    if (SessionOpen) {
        MessageDlg(QStringLiteral("You must close this session before logging out."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    LoggedIn = false;
    CurrentUser = 0;

    if (AccountWindowView* window = AccountWindow()) {
        window->SetStatusPanel(0, QStringLiteral("Not logged in"));
        window->SetStatusPanel(1, QStringLiteral("Time online : NA"));
        window->SetStatusPanel(2, QStringLiteral("Session Cost : NA"));
        window->SetStatusPanel(3, QStringLiteral("Account Cost : NA"));
        SessionCount = 0;
        NumberOfTimeZones = 0;
        NumberOfAlarms = 0;
        UpdateSessionInfoList();
        UpdateTimeZoneList();
        UpdateAlarmsList();
        window->SetAccountPeriodItems({}, -1);
        window->SetPageTabsVisible(false);
        window->SetCommandEnabled(QStringLiteral("Logout2"), false);
        window->CloseWindow();
    }

    if (TrayMenuView* tray = TrayMenu()) {
        tray->SetTrayItemEnabled(TrayItem::UserLogOut, false);
        tray->SetTrayItemEnabled(TrayItem::AutomaticOnlineDetection, false);
        tray->SetTrayItemEnabled(TrayItem::OpenSession, false);
        tray->SetTrayItemEnabled(TrayItem::CloseSession, false);
        tray->SetTrayItemEnabled(TrayItem::Settings, false);
    }
}
