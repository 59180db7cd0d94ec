/*
 * The list refreshes and CheckRestrictions do nothing. ToggleOnlineDetection flips the flag and
 * then ticks its tray item and account-window command, each only when that view exists.
 */
#include "Lists.h"

#include "State.h"
#include "Views.h"

void UpdateSessionInfoList() {}
void UpdateTimeZoneList() {}
void UpdateAlarmsList() {}
void UpdateProgramsList() {}
void SelectTimeZone(int) {}
void CheckRestrictions() {}

void ToggleOnlineDetection() {
    OnlineDetection = !OnlineDetection;
    if (TrayMenuView* tray = TrayMenu())
        tray->SetTrayItemChecked(TrayItem::AutomaticOnlineDetection, OnlineDetection);
    if (AccountWindowView* window = AccountWindow())
        window->SetCommandChecked(QStringLiteral("Disableautosessionopenclose2"), OnlineDetection);
}
