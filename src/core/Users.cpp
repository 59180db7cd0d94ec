/*
 * Logs a user in and out and applies the user's restrictions to the account window. LoginUser
 * resets the per-user globals, reads them from CurrentUser's key, and sends an unknown user back
 * to the login dialog before writing anything. It then repairs the bill date, derives the account
 * period and totals, and refreshes the tray and account window. LogOutUser is refused while a
 * session is open; otherwise it clears the user and empties the window's lists before closing it.
 * CheckRestrictions first makes every restricted control usable again, then applies a table of
 * denials per restriction bit, skipped for the administrator.
 */
#include "Users.h"

#include "Alarms.h"
#include "Dialogs.h"
#include "Extended.h"
#include "Monitor.h"
#include "Periods.h"
#include "Programs.h"
#include "Registry.h"
#include "Session.h"
#include "Settings.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "Totals.h"
#include "UserRecords.h"
#include "Views.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <algorithm>

namespace {

// Weekly and monthly bill dates are day numbers: weekly 1 (Monday) to 7,
// monthly from 1 (days past a month's end count as its last day). Anything
// else would give a period that starts in the future or on no date.
bool usableBillDay(const QString& BillDate, int Type) {
    // Weekly "9", "0" or "x" fails, while monthly "31" passes; only type 0 is held to 7.
    bool isNumber = false;
    const int day = BillDate.toInt(&isNumber);
    if (!isNumber || day < 1)
        return false;
    return Type != 0 || day <= 7;
}

// Puts a usable "Bill Date" in place of one the period rules cannot use.
void repairBillDate(const QString& Key) {
    QString billDate;
    ReadRegString(StoredName::BillDate, Key, billDate);
    // AccountType must already be this user's: types 0 and 1 take a day number and get "1" when
    // theirs is unusable; any other type needs a date text and gets today's date instead.
    if (AccountType == 0 || AccountType == 1) {
        if (!usableBillDay(billDate, AccountType))
            WriteRegString(StoredName::BillDate, Key, QStringLiteral("1"));
    } else if (!StrToDate(billDate).isValid()) {
        WriteRegString(StoredName::BillDate, Key, DateToStr(TheClock().Today()));
    }
}

void SetUserSwitchVisible(AccountWindowView& window, bool visible) {
    window.SetControlVisible(AccountControl::Label6, visible);
    window.SetControlVisible(AccountControl::UserNameCombo, visible);
}

} // namespace

void LoginUser() {
    TRACK("Global Unit", "LoginUser");
    // With no users, or no user chosen to log in, the login dialog asks for one and nothing is
    // read.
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
    ReadRegString(StoredName::CreationDate, key, UserCreationDate);
    ReadRegString(StoredName::LoginName, key, LoginName);
    ReadRegInteger(StoredName::Restrictions, key, Restrictions);
    // Bounded by the keys that exist: the opening sizes its tables by them.
    NumberOfAlarms = std::max(0, ReadBoundedKeyCount(StoredName::NumberOfAlarms, key));
    NumberOfPrograms = std::max(0, ReadBoundedKeyCount(StoredName::NumberOfPrograms, key));

    QString accountTypeText;
    ReadRegString(StoredName::AccountType, key, accountTypeText);
    // Set here, before repairBillDate, which reads the type from this global.
    AccountType = AccountTypeStringToInteger(accountTypeText);

    // No such user: back to the login dialog before anything is written, so
    // a stale user number never leaves a stray key behind.
    if (LoginName.isEmpty() || CurrentUser < 1 || CurrentUser > NumberOfUsers) {
        PreviousUser = 0;
        ShowLoginForm();
        return;
    }

    // The bill date is repaired before the account period dates are calculated.
    repairBillDate(key);
    AccountStartDate = CalculateAccountStartDate();
    AccountEndDate = CalculateEndAccountDate(AccountStartDate);

    LoggedIn = true;
    // Cleared first so that ToggleOnlineDetection always starts from the same state.
    OnlineDetection = false;
    ToggleOnlineDetection();

    // Needs the period dates just set.
    CalculateAccountTotals(AccountStartDate, AccountEndDate);

    if (TrayMenuView* tray = TrayMenu()) {
        tray->SetTrayItemEnabled(TrayItem::Settings, true);
        tray->SetTrayItemEnabled(TrayItem::UserLogOut, true);
        // Bit 0 of Restrictions denies the automatic online detection item.
        tray->SetTrayItemEnabled(TrayItem::AutomaticOnlineDetection, (Restrictions & 1) == 0);
    }

    // The day type is calculated before the account window shows it on the Phone Charges page.
    DisplayedDayType = CalculateCurrentDay();
    CalculateDailyTotals();

    if (AccountWindowView* window = AccountWindow()) {
        FillAccountComboBox();
        CheckRestrictions();
        if (PhoneChargesPageView* charges = PhoneChargesPage())
            charges->SetDisplayedDay(DisplayedDayType);
        UpdateTimeZoneList();
        SelectTimeZone(DetermineCurrentTimeZone());
        UpdateAlarmsList();
        UpdateSessionInfoList();
        UpdateProgramsList();
        // The Users list is filled only when the login name is "admin" in any letter case, while
        // the status panel and user switch go by IsAdmin.
        if (LoginName.toUpper() == QLatin1String("ADMIN"))
            UpdateUsersList();
        if (IsAdmin) {
            window->SetStatusPanel(0, QStringLiteral("ADMIN"));
            SetUserSwitchVisible(*window, true);
        } else {
            window->SetStatusPanel(0, LoginName);
            SetUserSwitchVisible(*window, false);
            // A non-administrator starts on the Sessions page.
            window->ShowPage(AccountPage::TabSheet2);
        }
        window->SetStatusPanel(3, QStringLiteral("Account Cost : ") + FormatCurrency(AccountCost));
        // Set after CheckRestrictions, so this line has the last word on the menu item: it stays
        // off when the setting is off, even for the administrator.
        window->SetControlEnabled(AccountControl::Disableautosessionopenclose2,
                                  OnlineDetectionCommandAllowed());
        window->SetControlEnabled(AccountControl::Logout2, true);
    }
    // Nobody logs in during a session (the login dialog refuses it).
    UpdateSessionCommands();

    // Checked last, once the period dates, totals and window are all up to date.
    CheckEndOfAccountPeriod();
}

void LogOutUser() {
    TRACK("Global Unit", "LogOutUser");
    // Logging out during a session only shows a message and changes nothing.
    if (SessionOpen) {
        MessageDlg(QStringLiteral("You must close this session before logging out."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    LoggedIn = false;
    // The lists below are refilled after CurrentUser and the counts are zeroed.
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
        if (SessionsPageView* sessions = SessionsPage())
            sessions->SetAccountPeriodItems({}, -1);
        // Every tab but the Users tab is hidden before the window closes.
        for (AccountPage page :
             {AccountPage::TabSheet1, AccountPage::TabSheet2, AccountPage::TabSheet3,
              AccountPage::TabSheet4, AccountPage::TabSheet5})
            window->SetPageTabVisible(page, false);
        window->SetControlEnabled(AccountControl::Logout2, false);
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

bool OnlineDetectionCommandAllowed() {
    // The setting must not undo what the restrictions just denied.
    return AutoOpenSession && (IsAdmin || (Restrictions & 1) == 0);
}

void CheckRestrictions() {
    TRACK("Global Unit", "CheckRestrictions");
    AccountWindowView* window = AccountWindow();
    if (!window)
        return;
    using C = AccountControl;
    // What each bit denies: controls disabled, controls hidden, tabs hidden.
    struct Effect {
        int bit;
        std::initializer_list<C> disabled;
        std::initializer_list<C> hidden;
        std::initializer_list<AccountPage> tabsHidden;
    };
    // Bits are positions in Restrictions: with Restrictions 5 (bits 0 and 2), the phone-charge
    // edits and the online-detection item are disabled, and the Phone Charges buttons and Alarms
    // buttons 12 to 14 are hidden. Bits not in the table deny nothing here.
    static const Effect effects[] = {
        {0,
         {C::CostEdit, C::ConnectionEdit, C::MinimumChargeRadio, C::StandingChargeRadio,
          C::Disableautosessionopenclose2},
         {C::Button3, C::Button4, C::Button5, C::Button6, C::Button8, C::Button15},
         {}},
        {1, {}, {}, {AccountPage::TabSheet6}},
        {2, {}, {C::Button12, C::Button13, C::Button14}, {}},
        {4, {}, {C::Button7, C::Button18}, {}},
        {5, {}, {C::Button16, C::Button2}, {}},
    };

    // Every call starts from the unrestricted state, so another user's or
    // an earlier setting's denials leave nothing behind.
    for (C control :
         {C::CostEdit, C::ConnectionEdit, C::MinimumChargeRadio, C::StandingChargeRadio})
        window->SetControlEnabled(control, true);
    // These lists name every control and tab the table denies, so a control added to the table
    // must be added here too.
    for (C control :
         {C::Button2, C::Button3, C::Button4, C::Button5, C::Button6, C::Button7, C::Button8,
          C::Button12, C::Button13, C::Button14, C::Button15, C::Button16, C::Button18})
        window->SetControlVisible(control, true);
    for (AccountPage page : {AccountPage::TabSheet1, AccountPage::TabSheet2, AccountPage::TabSheet3,
                             AccountPage::TabSheet5, AccountPage::TabSheet6})
        window->SetPageTabVisible(page, true);
    window->SetControlEnabled(C::Disableautosessionopenclose2, true);
    if (TrayMenuView* tray = TrayMenu())
        tray->SetTrayItemEnabled(TrayItem::AutomaticOnlineDetection, true);

    // The administrator keeps the unrestricted state whatever Restrictions holds.
    if (IsAdmin)
        return;
    for (const Effect& effect : effects) {
        if ((Restrictions & (1 << effect.bit)) == 0)
            continue;
        for (C control : effect.disabled)
            window->SetControlEnabled(control, false);
        for (C control : effect.hidden)
            window->SetControlVisible(control, false);
        for (AccountPage page : effect.tabsHidden)
            window->SetPageTabVisible(page, false);
        // Bit 0 also disables the tray's item, which is outside the window.
        if (effect.bit == 0) {
            if (TrayMenuView* tray = TrayMenu())
                tray->SetTrayItemEnabled(TrayItem::AutomaticOnlineDetection, false);
        }
    }
}
