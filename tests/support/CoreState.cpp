/*
 * Resets run-time state at both ends of a CoreState's life, and sets the global settings and login
 * fields that tests begin from.
 */
#include "CoreState.h"

#include "core/Settings.h"
#include "core/State.h"
#include "core/Users.h"

CoreState::CoreState() {
    ResetRunTimeState();
}

CoreState::~CoreState() {
    ResetRunTimeState();
}

void QuietSettings() {
    ShowTipForm = false;
    ModemCorrectionFactor = 0;
    PlaySoundOnConnect = PlaySoundOnDisconnect = false;
    CheckClockTamper = AutoClockCorrect = false;
}

void LogInAs(int user, bool admin) {
    CurrentUser = PreviousUser = user;
    IsAdmin = admin;
    // Runs after the fields are set, so it sees the user and the admin flag.
    LoginUser();
}
