#pragma once
// What the core changes in the windows goes through these small interfaces.
// A window registers its implementation when it is created and clears it
// when it goes; a null view means the window does not exist, and the core
// then changes nothing on screen. Core tests register recorders.

#include <QList>
#include <QString>
#include <QStringList>

// The tray icon's menu.
enum class TrayItem {
    AccountDetails,
    UserLogIn,
    UserLogOut,
    AutomaticOnlineDetection,
    OpenSession,
    CloseSession,
    Settings,
    Exit,
};

class TrayMenuView {
public:
    virtual ~TrayMenuView() = default;
    virtual void SetTrayItemEnabled(TrayItem item, bool enabled) = 0;
    virtual void SetTrayItemChecked(TrayItem item, bool checked) = 0;
};

// The account window. Components are named as the window names them
// ("AccountComboBox", "Logout2", "ToolButton3", ...).
class AccountWindowView {
public:
    // Every call does nothing unless the window overrides it, so a recorder
    // takes only the calls it is about.
    virtual ~AccountWindowView() = default;
    // StatusBar1's panels 0..3.
    virtual void SetStatusPanel(int index, const QString& text) {
        Q_UNUSED(index);
        Q_UNUSED(text);
    }
    // AccountComboBox: its items, and the one selected (-1: none).
    virtual void SetAccountPeriodItems(const QStringList& items, int selected) {
        Q_UNUSED(items);
        Q_UNUSED(selected);
    }
    // UserNameCombo: the login names, and the one selected (-1: none).
    virtual void SetUserNameItems(const QStringList& loginNames, int selected) {
        Q_UNUSED(loginNames);
        Q_UNUSED(selected);
    }
    struct UserRow {
        QString loginName, realName, accountType, creationDate;
    };
    // UsersListView: its rows, and the one selected and scrolled into view.
    virtual void SetUsersRows(const QList<UserRow>& rows, int selected) {
        Q_UNUSED(rows);
        Q_UNUSED(selected);
    }
    // Label6 and UserNameCombo.
    virtual void SetUserSwitchVisible(bool visible) { Q_UNUSED(visible); }
    // DayComboBox shows the day type (1..8).
    virtual void SetDisplayedDay(int dayType) { Q_UNUSED(dayType); }
    // Makes the page (a TabSheet by name) the active one.
    virtual void ShowPage(const QString& sheetName) { Q_UNUSED(sheetName); }
    // Shows or hides the tabs of the pages TabSheet1..TabSheet5.
    virtual void SetPageTabsVisible(bool visible) { Q_UNUSED(visible); }
    // A menu item or tool button, by its component name.
    virtual void SetCommandEnabled(const QString& name, bool enabled) {
        Q_UNUSED(name);
        Q_UNUSED(enabled);
    }
    virtual void SetCommandChecked(const QString& name, bool checked) {
        Q_UNUSED(name);
        Q_UNUSED(checked);
    }
    // Closes the window (its close handler saves the settings and frees it).
    virtual void CloseWindow() {}

    // The open session's row of SessionInfoListView, on every pricing tick.
    // The window updates it only while the current period is shown and the
    // row (the last, or the one before the last with separator rows) is the
    // session of DateText: it flips the row's highlight and focus, so the
    // running session blinks, and sets its sub-items 1 to 6 to SubItems.
    virtual void UpdateLiveSessionRow(const QString& DateText, const QStringList& SubItems) {
        Q_UNUSED(DateText);
        Q_UNUSED(SubItems);
    }

    // CurrentTimezoneLabel: the name of the user's time-zone preset.
    virtual void SetTimezonePresetLabel(const QString& PresetName) { Q_UNUSED(PresetName); }
};

// The bill window, which lives for the whole run.
class BillView {
public:
    virtual ~BillView() = default;
    virtual bool IsBillVisible() const = 0;
    // Shows the bill modally with the notice "You have reached the end of
    // your account period." visible.
    virtual void ShowEndOfPeriodBill() = 0;
};

// The floating session window.
class FloatingWindowView {
public:
    virtual ~FloatingWindowView() = default;
    // Empties the caption, shows the window and keeps it above the others,
    // without moving or sizing it.
    virtual void ShowMonitor() = 0;
    virtual void HideMonitor() = 0;
    // A text control by name: "TimerFloatingText", "AccountText",
    // "DailyText", "ReceivedText", "TransmittedText".
    virtual void SetMonitorText(const QString& control, const QString& text) = 0;
};

// The hidden main window: its session-tick timer (Timer1) and the
// application's place among the desktop's windows.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual void SetTickTimerEnabled(bool enabled) = 0;
    virtual bool TickTimerEnabled() const = 0;
    // Above all other windows (true) or merely at the top (false).
    virtual void RaiseApplication(bool topmost) = 0;
    virtual void SetApplicationTitle(const QString& title) = 0;
    // Something the timers watch changed outside them (a session opened by
    // hand, a hang-up, the account window created): timers suspended while
    // the monitor was idle run again. Nothing to do where none are suspended.
    virtual void WakeTimers() {}
};

TrayMenuView* TrayMenu();
void setTrayMenuView(TrayMenuView* view);
AccountWindowView* AccountWindow();
void setAccountWindowView(AccountWindowView* view);
BillView* Bill();
void setBillView(BillView* view);
FloatingWindowView* FloatingWindow();
void setFloatingWindowView(FloatingWindowView* view);
MainWindowView* MainWindow();
void setMainWindowView(MainWindowView* view);
// WakeTimers of the main window, if there is one.
void WakeMainWindowTimers();
