#pragma once
// Logging users in and out.

#include "State.h"

// Logs CurrentUser in.
void LoginUser();
// Puts every logged-in state and display into the logged-out state.
void LogOutUser();
