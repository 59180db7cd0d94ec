#pragma once
// The accounting core's chief header: the database helpers, the settings,
// start-up and exit, users, dialogs and the dial-up line.

#include "AppWindows.h"
#include "Dialogs.h"
#include "Dialup.h"
#include "Extended.h"
#include "Registry.h"
#include "Settings.h"
#include "Startup.h"
#include "State.h"
#include "Users.h"
#include "Views.h"
