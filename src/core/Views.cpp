#include "Views.h"

namespace {
TrayMenuView* trayMenu = nullptr;
AccountWindowView* accountWindow = nullptr;
BillView* bill = nullptr;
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
}
BillView* Bill() {
    return bill;
}
void setBillView(BillView* view) {
    bill = view;
}
