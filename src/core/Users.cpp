#include "Users.h"

#include "Extended.h"

// Logging in and out is built with the user records; until then start-up
// only calls them.
void LoginUser() { TRACK("Global Unit", "LoginUser"); }

void LogOutUser() { TRACK("Global Unit", "LogOutUser"); }
