#pragma once
// The logged-in user.

#include <QString>

extern int CurrentUser;   // number of the logged-in user; 0 = nobody
extern QString LoginName; // the logged-in user's login name
extern bool IsAdmin;      // the logged-in user is user 1
extern bool LoggedIn;

// Logs CurrentUser in.
void LoginUser();
// Puts every logged-in state and display into the logged-out state.
void LogOutUser();
