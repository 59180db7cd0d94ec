/*
 * Recorders that stand in for the core's views: each one registers itself on construction and
 * hands nullptr to the same setter when destroyed, so it receives the core's calls only while it
 * is alive. Each recorder keeps the last value the core gave every item, in maps keyed by item or
 * by the name the core's name helpers return. Some recorders also count calls or keep an ordered
 * log. The account window answers for all five of its pages by returning itself, so calls made to
 * any page land in one shared record. The main window writes to a log the test owns, which lets
 * its calls be compared in order with other events.
 */
#pragma once
// Recorders for the tray menu, the account window and the hidden main
// window: they keep the last state the core gave each item, and every call
// in order.

#include "core/Periods.h"
#include "core/Views.h"

#include <QMap>
#include <QStringList>

class RecordingTray final : public TrayMenuView {
public:
    // A key that is missing means the core never touched that item, which is different from a key
    // that holds false.
    QMap<TrayItem, bool> enabled, checked;
    // Both setters add to this single count.
    int calls = 0;

    RecordingTray() { setTrayMenuView(this); }
    ~RecordingTray() override { setTrayMenuView(nullptr); }
    void SetTrayItemEnabled(TrayItem item, bool on) override {
        enabled[item] = on;
        ++calls;
    }
    void SetTrayItemChecked(TrayItem item, bool on) override {
        checked[item] = on;
        ++calls;
    }
};

// The account window with its pages: the last state given to each control
// (by name) and every call in order.
class RecordingAccountWindow final : public AccountWindowView,
                                     public SessionsPageView,
                                     public PhoneChargesPageView,
                                     public ProgramsPageView,
                                     public AlarmsPageView,
                                     public UsersPageView {
public:
    QMap<int, QString> panels;
    // The "untouched" entry shows whether SetAccountPeriodItems has ever replaced the list.
    QStringList accountItems{"untouched"};
    // -2 means no call has set a selection yet; the other -2 fields below work the same way.
    int accountSelected = -2;
    QStringList userNames{"untouched"};
    int userNameSelected = -2;
    QList<UserRow> userRows;
    int userRowSelected = -2;
    int usersListFills = 0;
    int displayedDay = 0;
    QStringList pagesShown;
    // Keyed by AccountControlName or AccountPageName, so a test reads a control's state by its
    // name.
    QMap<QString, bool> commandsEnabled, commandsChecked, controlsVisible, tabsVisible;
    QString presetLabel{"untouched"};
    bool closed = false;
    // Ordered log of calls, with the control or page name added to each entry, as in "enable "
    // plus the name.
    QStringList calls;

    RecordingAccountWindow() { setAccountWindowView(this); }
    ~RecordingAccountWindow() override { setAccountWindowView(nullptr); }

    // All five page accessors return this object, so the pages and the window share the same maps
    // and the same log.
    SessionsPageView* SessionsPage() override { return this; }
    PhoneChargesPageView* PhoneChargesPage() override { return this; }
    ProgramsPageView* ProgramsPage() override { return this; }
    AlarmsPageView* AlarmsPage() override { return this; }
    UsersPageView* UsersPage() override { return this; }

    // -1: never set; else whether Label6 and UserNameCombo were last shown.
    int userSwitch() const {
        // Needed because value() on a missing key returns false, which would look the same as a
        // combo that was hidden.
        if (!controlsVisible.contains("UserNameCombo"))
            return -1;
        return controlsVisible.value("UserNameCombo");
    }

    void SetStatusPanel(int index, const QString& text) override {
        panels[index] = text;
        calls << "panel";
    }
    void SetAccountPeriodItems(const AccountPeriodItemList& items, int selected) override {
        accountItems = items.texts();
        accountSelected = selected;
        calls << "accountItems";
    }
    // The session list: its last rows and how often it was filled.
    SessionList sessionList;
    bool sessionGridLines = false;
    int sessionFills = 0;
    // Does not add to calls; the only trace of a fill is sessionFills.
    void SetSessionRows(const SessionList& list, bool gridLines) override {
        sessionList = list;
        sessionGridLines = gridLines;
        ++sessionFills;
    }
    int SelectedAccountPeriod() const override {
        // Reports -1 until a selection of 0 or more has been given; the starting -2 also reads as
        // -1.
        return accountSelected >= 0 ? accountSelected : -1;
    }
    int AccountPeriodCount() const override {
        // The item count is reported only while a selection is set. Items {"a","b"} with selection
        // 1 give 2; the same items with selection -1 give 0.
        return accountSelected >= 0 ? int(accountItems.size()) : 0;
    }
    void SetUserNameItems(const QStringList& loginNames, int selected) override {
        userNames = loginNames;
        userNameSelected = selected;
        calls << "userNames";
    }
    void SetUsersRows(const QList<UserRow>& rows, int selected) override {
        userRows = rows;
        userRowSelected = selected;
        ++usersListFills;
        calls << "usersRows";
    }
    void SetDisplayedDay(int dayType) override {
        displayedDay = dayType;
        calls << "day";
    }
    void SetTimezonePresetLabel(const QString& name) override {
        presetLabel = name;
        calls << "presetLabel";
    }
    void ShowPage(AccountPage page) override {
        // Every call is appended, so the same page shown twice appears twice.
        pagesShown << AccountPageName(page);
        calls << "page";
    }
    void SetPageTabVisible(AccountPage page, bool visible) override {
        tabsVisible[AccountPageName(page)] = visible;
        calls << "tab " + AccountPageName(page);
    }
    void SetControlEnabled(AccountControl control, bool on) override {
        commandsEnabled[AccountControlName(control)] = on;
        calls << "enable " + AccountControlName(control);
    }
    void SetControlVisible(AccountControl control, bool on) override {
        controlsVisible[AccountControlName(control)] = on;
        calls << "visible " + AccountControlName(control);
    }
    void SetControlChecked(AccountControl control, bool on) override {
        commandsChecked[AccountControlName(control)] = on;
        calls << "check " + AccountControlName(control);
    }
    void CloseWindow() override {
        closed = true;
        calls << "close";
    }
};

// The hidden main window: the tick timer's state and, given a log, what is
// asked of it, in order (a log that others may write to as well).
class RecordingMainWindow final : public MainWindowView {
public:
    // The timer starts enabled unless the test says otherwise. The log is not owned and must
    // outlive this recorder.
    explicit RecordingMainWindow(bool timerOn = true, QStringList* log = nullptr)
        : timerOn(timerOn), m_log(log) {
        setMainWindowView(this);
    }
    ~RecordingMainWindow() override { setMainWindowView(nullptr); }
    void SetTickTimerEnabled(bool enabled) override {
        timerOn = enabled;
        // Without a log only timerOn changes.
        if (m_log)
            *m_log << (enabled ? "timer on" : "timer off");
    }
    bool TickTimerEnabled() const override { return timerOn; }
    void RaiseApplication(bool topmost) override {
        if (m_log)
            *m_log << (topmost ? "topmost" : "top");
    }
    // Titles are dropped and not recorded.
    void SetApplicationTitle(const QString&) override {}

    // Public so a test can set or read the timer state directly.
    bool timerOn;

private:
    QStringList* m_log;
};

// The floating session window: whether it shows and its texts.
class RecordingFloating final : public FloatingWindowView {
public:
    bool shown = false;
    // Counts every ShowMonitor call, including calls made while the monitor is already shown.
    int showings = 0;
    QMap<QString, QString> texts;

    RecordingFloating() { setFloatingWindowView(this); }
    ~RecordingFloating() override { setFloatingWindowView(nullptr); }
    void ShowMonitor() override {
        shown = true;
        ++showings;
    }
    void HideMonitor() override { shown = false; }
    void SetMonitorText(const QString& control, const QString& text) override {
        // Keyed by control name; a later text for the same control replaces the earlier one.
        texts[control] = text;
    }
};
