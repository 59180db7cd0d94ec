#include "Dialogs.h"

// The login dialog, the setup wizard and the splash window come with the
// windows; until they exist these open nothing.
void ShowLoginForm() {}

void ShowWizardForm() {}

void ShowSplashForm() {}
