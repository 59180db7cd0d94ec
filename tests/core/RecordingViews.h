#pragma once
// Recorders for the tray menu, the account window and the hidden main
// window: they keep the last state the core gave each item, and every call
// in order.

#include "core/Views.h"

#include <QMap>
#include <QStringList>

class RecordingTray final : public TrayMenuView {
public:
    QMap<TrayItem, bool> enabled, checked;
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

class RecordingAccountWindow final : public AccountWindowView {
public:
    QMap<int, QString> panels;
    QStringList accountItems{"untouched"};
    int accountSelected = -2;
    QStringList userNames{"untouched"};
    int userNameSelected = -2;
    QList<UserRow> userRows;
    int userRowSelected = -2;
    int usersListFills = 0;
    int userSwitch = -1; // -1: never set
    int displayedDay = 0;
    QStringList pagesShown;
    int pageTabs = -1; // -1: never set
    QMap<QString, bool> commandsEnabled, commandsChecked;
    bool closed = false;
    QStringList calls;

    RecordingAccountWindow() { setAccountWindowView(this); }
    ~RecordingAccountWindow() override { setAccountWindowView(nullptr); }

    void SetStatusPanel(int index, const QString& text) override {
        panels[index] = text;
        calls << "panel";
    }
    void SetAccountPeriodItems(const QStringList& items, int selected) override {
        accountItems = items;
        accountSelected = selected;
        calls << "accountItems";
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
    void SetUserSwitchVisible(bool visible) override {
        userSwitch = visible;
        calls << "userSwitch";
    }
    void SetDisplayedDay(int dayType) override {
        displayedDay = dayType;
        calls << "day";
    }
    void ShowPage(const QString& sheetName) override {
        pagesShown << sheetName;
        calls << "page";
    }
    void SetPageTabsVisible(bool visible) override {
        pageTabs = visible;
        calls << "tabs";
    }
    void SetCommandEnabled(const QString& name, bool on) override {
        commandsEnabled[name] = on;
        calls << "enable " + name;
    }
    void SetCommandChecked(const QString& name, bool on) override {
        commandsChecked[name] = on;
        calls << "check " + name;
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
    explicit RecordingMainWindow(bool timerOn = true, QStringList* log = nullptr)
        : timerOn(timerOn), m_log(log) {
        setMainWindowView(this);
    }
    ~RecordingMainWindow() override { setMainWindowView(nullptr); }
    void SetTickTimerEnabled(bool enabled) override {
        timerOn = enabled;
        if (m_log)
            *m_log << (enabled ? "timer on" : "timer off");
    }
    bool TickTimerEnabled() const override { return timerOn; }
    void RaiseApplication(bool topmost) override {
        if (m_log)
            *m_log << (topmost ? "topmost" : "top");
    }
    void SetApplicationTitle(const QString&) override {}

    bool timerOn;

private:
    QStringList* m_log;
};
