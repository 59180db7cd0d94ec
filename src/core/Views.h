#pragma once
// What the core changes in the windows goes through these small interfaces.
// A window registers its implementation when it is created and clears it
// when it goes; a null view means the window does not exist, and the core
// then changes nothing on screen. Core tests register recorders.

#include <QDate>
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

// Components of the account window that the core (and the restrictions)
// touch, by the names the window gives them. An enum, so a misspelt name
// does not compile.
enum class AccountControl {
    // File menu
    Loginasadifferentuser1,
    Logout2,
    Disableautosessionopenclose2,
    Opensession1,
    CloseSession1,
    CloseandexitWendrel1,
    // Toolbar
    ToolButton1,
    ToolButton2,
    ToolButton3,
    ToolButton6,
    // Phone Charges page
    CostEdit,
    ConnectionEdit,
    MinimumChargeRadio,
    StandingChargeRadio,
    // Page buttons
    Button2,  // Programs: Remove
    Button3,  // Phone Charges: Add...
    Button4,  // Phone Charges: Remove
    Button5,  // Phone Charges: Copy
    Button6,  // Phone Charges: Load...
    Button7,  // Sessions: Edit
    Button8,  // Phone Charges: Save...
    Button12, // Alarms: Add
    Button13, // Alarms: Remove
    Button14, // Alarms: Edit
    Button15, // Phone Charges: Holidays...
    Button16, // Programs: Add
    Button18, // Sessions: Remove
    // The administrator's user switch
    Label6,
    UserNameCombo,
};

// The account window's pages, in the window's order.
enum class AccountPage {
    TabSheet2, // Sessions
    TabSheet3, // Phone Charges
    TabSheet4, // Other Charges (its tab is never shown)
    TabSheet5, // Programs
    TabSheet1, // Alarms
    TabSheet6, // Users
};

// The object names the window gives them.
QString AccountControlName(AccountControl control);
QString AccountPageName(AccountPage page);

struct AccountPeriodItemList;

// The Sessions page: SessionInfoListView and AccountComboBox.
class SessionsPageView {
public:
    virtual ~SessionsPageView() = default;
    // One row of SessionInfoListView, as figures: the list makes its texts
    // when it shows them (SessionListText). A separator row has no day and
    // Session -1; a session row carries its number k within its day (the k
    // of "Session<k>-...").
    // A session's start or end time as stored: the usual "hh:mm:ss" kept as
    // its digits, so that decades of rows hold no text of their own; any
    // other text as it is.
    struct StoredTime {
        int Digits = -1; // hhmmss; -1: Text
        QString Text;
    };
    struct SessionRow {
        int Day = -1;     // its day in the list's Days
        int Session = -1; // k
        bool FirstOfDay = false, LastOfDay = false;
        int Seconds = 0;
        StoredTime StartTime, EndTime;
        double Cost = 0;
        double DailyTotal = 0; // the day's cost, shown on its last row
        double ListTotal = 0;  // the costs listed up to here
    };
    struct SessionListDay {
        QDate Date;
        QString DateText; // the day's key
    };
    struct SessionList {
        QList<SessionListDay> Days;
        QList<SessionRow> Rows;
        // The day's key of a row; empty for a separator.
        QString DateText(qsizetype Row) const {
            const int day = Rows[Row].Day;
            return day < 0 ? QString() : Days[day].DateText;
        }
    };
    // Replaces the rows; the grid lines as "ShowGridLines" says.
    virtual void SetSessionRows(const SessionList& list, bool gridLines) {
        Q_UNUSED(list);
        Q_UNUSED(gridLines);
    }
    // AccountComboBox: its items, and the one selected (-1: none).
    virtual void SetAccountPeriodItems(const AccountPeriodItemList& items, int selected) {
        Q_UNUSED(items);
        Q_UNUSED(selected);
    }
    // The item selected in AccountComboBox (-1: none) and how many it has.
    virtual int SelectedAccountPeriod() const { return -1; }
    virtual int AccountPeriodCount() const { return 0; }
    // The open session's row, on every pricing tick. The page updates it
    // only while the current period is shown and the row (the last, or the
    // one before the last with separator rows) is the session of DateText:
    // it flips the row's highlight, so the running session blinks, and
    // shows Live's times, time online, cost, daily total and list total in
    // its columns "Start time" to "List Total".
    virtual void UpdateLiveSessionRow(const QString& DateText, const SessionRow& Live) {
        Q_UNUSED(DateText);
        Q_UNUSED(Live);
    }
    // The selected row: false when none is; otherwise its Date text and its
    // session number (-1 for a separator row).
    virtual bool SelectedSessionRow(QString& DateText, int& Session) const {
        Q_UNUSED(DateText);
        Q_UNUSED(Session);
        return false;
    }
};

// The Phone Charges page: the tariff pie, the day combo and the zone edits.
class PhoneChargesPageView {
public:
    virtual ~PhoneChargesPageView() = default;
    // PieImage: the blank dial.
    virtual void ClearPie() {}
    // One slice from StartMinute clockwise to EndMinute (equal: the whole
    // disc) in Colour (0x00BBGGRR), inset by 8 pixels when Selected.
    virtual void DrawPieSlice(int StartMinute, int EndMinute, quint32 Colour, bool Selected) {
        Q_UNUSED(StartMinute);
        Q_UNUSED(EndMinute);
        Q_UNUSED(Colour);
        Q_UNUSED(Selected);
    }
    // DayComboBox shows the day type (1..8).
    virtual void SetDisplayedDay(int dayType) { Q_UNUSED(dayType); }
    // CostEdit or ConnectionEdit.
    virtual void SetZoneEditText(AccountControl edit, const QString& text) {
        Q_UNUSED(edit);
        Q_UNUSED(text);
    }
    virtual QString ZoneEditText(AccountControl edit) const {
        Q_UNUSED(edit);
        return {};
    }
    // Checks MinimumChargeRadio (type 0) or StandingChargeRadio (else); the
    // radio's handler then writes the type to the selected zone.
    virtual void SetConnectionFeeType(int type) { Q_UNUSED(type); }
    // CurrentTimezoneLabel: the name of the user's time-zone preset.
    virtual void SetTimezonePresetLabel(const QString& PresetName) { Q_UNUSED(PresetName); }
};

// The Programs page: ProgramsListView.
class ProgramsPageView {
public:
    virtual ~ProgramsPageView() = default;
    struct ProgramRow {
        QString FileName;
        bool AutoClose = false;
    };
    // Replaces the rows; selected is scrolled into view (-1: none).
    virtual void SetProgramRows(const QList<ProgramRow>& rows, int selected) {
        Q_UNUSED(rows);
        Q_UNUSED(selected);
    }
};

// The Alarms page: AlarmListView.
class AlarmsPageView {
public:
    virtual ~AlarmsPageView() = default;
    struct AlarmRow {
        QString Description, Limit, HangUp, Start, End, Days;
    };
    virtual void SetAlarmRows(const QList<AlarmRow>& rows, int selected) {
        Q_UNUSED(rows);
        Q_UNUSED(selected);
    }
};

// The Users page: UsersListView.
class UsersPageView {
public:
    virtual ~UsersPageView() = default;
    struct UserRow {
        QString loginName, realName, accountType, creationDate;
    };
    // Its rows, and the one selected and scrolled into view.
    virtual void SetUsersRows(const QList<UserRow>& rows, int selected) {
        Q_UNUSED(rows);
        Q_UNUSED(selected);
    }
};

// The account window's frame. Every call does nothing unless the window
// overrides it, so a recorder takes only the calls it is about. A page that
// is null takes nothing.
class AccountWindowView {
public:
    virtual ~AccountWindowView() = default;
    virtual SessionsPageView* SessionsPage() { return nullptr; }
    virtual PhoneChargesPageView* PhoneChargesPage() { return nullptr; }
    virtual ProgramsPageView* ProgramsPage() { return nullptr; }
    virtual AlarmsPageView* AlarmsPage() { return nullptr; }
    virtual UsersPageView* UsersPage() { return nullptr; }

    // StatusBar1's panels 0..4.
    virtual void SetStatusPanel(int index, const QString& text) {
        Q_UNUSED(index);
        Q_UNUSED(text);
    }
    // UserNameCombo: the login names, and the one selected (-1: none).
    virtual void SetUserNameItems(const QStringList& loginNames, int selected) {
        Q_UNUSED(loginNames);
        Q_UNUSED(selected);
    }
    // Makes the page the active one.
    virtual void ShowPage(AccountPage page) { Q_UNUSED(page); }
    // Shows or hides the tab of one page.
    virtual void SetPageTabVisible(AccountPage page, bool visible) {
        Q_UNUSED(page);
        Q_UNUSED(visible);
    }
    // A menu item, tool button or control.
    virtual void SetControlEnabled(AccountControl control, bool enabled) {
        Q_UNUSED(control);
        Q_UNUSED(enabled);
    }
    virtual void SetControlVisible(AccountControl control, bool visible) {
        Q_UNUSED(control);
        Q_UNUSED(visible);
    }
    virtual void SetControlChecked(AccountControl control, bool checked) {
        Q_UNUSED(control);
        Q_UNUSED(checked);
    }
    // The hourglass over the window while a list is filled.
    virtual void SetBusy(bool busy) { Q_UNUSED(busy); }
    // Closes the window (its close handler saves the settings and frees it).
    virtual void CloseWindow() {}
    // The settings dialog's OK: the toolbar's style, the Exit item and, when
    // the currency symbol changed, every text that shows money.
    virtual void ApplyToolbarStyle() {}
    virtual void ApplyExitItem() {}
    virtual void ApplyCurrency() {}
};

// The pages of the account window when it exists (null otherwise).
SessionsPageView* SessionsPage();
PhoneChargesPageView* PhoneChargesPage();
ProgramsPageView* ProgramsPage();
AlarmsPageView* AlarmsPage();
UsersPageView* UsersPage();

// The bill window, which lives for the whole run.
class BillView {
public:
    virtual ~BillView() = default;
    virtual bool IsBillVisible() const = 0;
    // Shows the bill modally with the notice "You have reached the end of
    // your account period." visible.
    virtual void ShowEndOfPeriodBill() = 0;
    // Shows the bill modally, as the account window's Account Bill command.
    virtual void ShowBill() {}
};

// The report window, while it is open: the settings dialog changes its chart.
class ReportView {
public:
    virtual ~ReportView() = default;
    // The graph options, colours and background as the settings now say.
    virtual void ApplyChartSettings() = 0;
    // The chart and its lists drawn again (a new currency symbol).
    virtual void RefreshReportGraph() = 0;
    // A colour being chosen, shown at once: which 0 is the gradient's start,
    // 1 its end, 2 the bars; Colour is 0x00BBGGRR.
    virtual void ShowChartColour(int which, quint32 Colour) = 0;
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
    // Lays the window out again as the settings say.
    virtual void ArrangeTaskBarWindow() {}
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
ReportView* Report();
void setReportView(ReportView* view);
FloatingWindowView* FloatingWindow();
void setFloatingWindowView(FloatingWindowView* view);
MainWindowView* MainWindow();
void setMainWindowView(MainWindowView* view);
// WakeTimers of the main window, if there is one.
void WakeMainWindowTimers();
