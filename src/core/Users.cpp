#include "Users.h"

#include "Extended.h"

int CurrentUser = 0;
QString LoginName;
bool IsAdmin = false;
bool LoggedIn = false;

// Logging in and out is built with the user records; until then start-up
// only calls them.
void LoginUser() { TRACK("Global Unit", "LoginUser"); }

void LogOutUser() { TRACK("Global Unit", "LogOutUser"); }
