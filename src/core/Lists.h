#pragma once
// The account window's lists and restrictions. They are filled when the
// account window is built; until then, with no account window, there is
// nothing to refill.

void UpdateSessionInfoList();
void UpdateTimeZoneList();
void UpdateAlarmsList();
void UpdateProgramsList();
void SelectTimeZone(int Zone);
void CheckRestrictions();
// Turns automatic online detection on or off and ticks the menu items that
// show it.
void ToggleOnlineDetection();
