#pragma once
// The core's run-time state around a test, and the states many tests start
// from after it.

#include <optional>

// Puts the core's run-time state back to a fresh program's (see
// ResetRunTimeState) when made and again when it goes, so that no test sees
// what the one before it left. Make it before the database opens (opening
// sets the data folder) and let it go after the windows: a test class holds
// it in a std::optional, made in init() and reset in cleanup().
class CoreState {
public:
    CoreState();
    ~CoreState();
    CoreState(const CoreState&) = delete;
    CoreState& operator=(const CoreState&) = delete;
};

// Settings that keep a test of sessions to itself: no tip of the day, no
// sounds, no allowance for dialling, and the clock neither guarded nor set
// from a time server.
void QuietSettings();

// Logs User in as the login dialog does: as the previous user too, and as
// the administrator when Admin.
void LogInAs(int user, bool admin = false);
