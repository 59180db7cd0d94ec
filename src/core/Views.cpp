/*
 * Holds the one registered implementation of each window interface in file-level pointers, which
 * the getters return and the setters replace; null means the window is absent. The page getters go
 * through the account window, so they turn null with it. The name tables map each AccountControl
 * and AccountPage value to the object name the window uses, by the enum's position.
 */
#include "Views.h"

#include <iterator>

namespace {
// Start null, so until a window registers, callers see no window.
TrayMenuView* trayMenu = nullptr;
AccountWindowView* accountWindow = nullptr;
BillView* bill = nullptr;
ReportView* report = nullptr;
FloatingWindowView* floatingWindow = nullptr;
MainWindowView* mainWindow = nullptr;
} // namespace

TrayMenuView* TrayMenu() {
    return trayMenu;
}
void setTrayMenuView(TrayMenuView* view) {
    trayMenu = view;
}
AccountWindowView* AccountWindow() {
    return accountWindow;
}
void setAccountWindowView(AccountWindowView* view) {
    // Set before the timers are woken, so anything the wake runs sees the new window.
    accountWindow = view;
    // Its status bar shows the time at every tick.
    if (view)
        WakeMainWindowTimers();
}
BillView* Bill() {
    return bill;
}
void setBillView(BillView* view) {
    bill = view;
}
ReportView* Report() {
    return report;
}
void setReportView(ReportView* view) {
    report = view;
}
FloatingWindowView* FloatingWindow() {
    return floatingWindow;
}
void setFloatingWindowView(FloatingWindowView* view) {
    floatingWindow = view;
}
MainWindowView* MainWindow() {
    return mainWindow;
}
void setMainWindowView(MainWindowView* view) {
    mainWindow = view;
}
void WakeMainWindowTimers() {
    if (mainWindow)
        mainWindow->WakeTimers();
}

SessionsPageView* SessionsPage() {
    // Null when the account window is absent as well as when it has no such page.
    return accountWindow ? accountWindow->SessionsPage() : nullptr;
}
PhoneChargesPageView* PhoneChargesPage() {
    return accountWindow ? accountWindow->PhoneChargesPage() : nullptr;
}
ProgramsPageView* ProgramsPage() {
    return accountWindow ? accountWindow->ProgramsPage() : nullptr;
}
AlarmsPageView* AlarmsPage() {
    return accountWindow ? accountWindow->AlarmsPage() : nullptr;
}
UsersPageView* UsersPage() {
    return accountWindow ? accountWindow->UsersPage() : nullptr;
}

QString AccountControlName(AccountControl control) {
    // Indexed by the enum's value, so the entries must stay in the enum's order.
    static const char* const names[] = {
        "Loginasadifferentuser1",
        "Logout2",
        "Disableautosessionopenclose2",
        "Opensession1",
        "CloseSession1",
        "CloseandexitWendrel1",
        "ToolButton1",
        "ToolButton2",
        "ToolButton3",
        "ToolButton6",
        "CostEdit",
        "ConnectionEdit",
        "MinimumChargeRadio",
        "StandingChargeRadio",
        "Button2",
        "Button3",
        "Button4",
        "Button5",
        "Button6",
        "Button7",
        "Button8",
        "Button12",
        "Button13",
        "Button14",
        "Button15",
        "Button16",
        "Button18",
        "Label6",
        "UserNameCombo",
    };
    // Checks only the count; a swapped pair of names would still compile.
    static_assert(std::size(names) == int(AccountControl::UserNameCombo) + 1);
    return QString::fromLatin1(names[int(control)]);
}

QString AccountPageName(AccountPage page) {
    // In the enum's order, which is the window's page order and not the order of the numbers in
    // the names: AccountPage::TabSheet2 is item 0.
    static const char* const names[] = {"TabSheet2", "TabSheet3", "TabSheet4",
                                        "TabSheet5", "TabSheet1", "TabSheet6"};
    static_assert(std::size(names) == int(AccountPage::TabSheet6) + 1);
    return QString::fromLatin1(names[int(page)]);
}
