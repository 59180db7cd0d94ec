#pragma once
// Logging users in and out.

#include "State.h"

// Logs CurrentUser in.
void LoginUser();
// Puts every logged-in state and display into the logged-out state.
void LogOutUser();

// Applies the logged-in user's restrictions to the account window: every
// restricted control usable again first, then, unless the administrator is
// logged in, each denied area disabled or hidden. Does nothing without the
// window.
void CheckRestrictions();

// The account window's "Automatic Online Detection" may be chosen: the
// setting allows it and the logged-in user's restrictions do not deny it.
bool OnlineDetectionCommandAllowed();
