#include "Views.h"

namespace {
TrayMenuView* trayMenu = nullptr;
AccountWindowView* accountWindow = nullptr;
BillView* bill = nullptr;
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
