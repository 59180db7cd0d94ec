#pragma once
// The procedures that open the dialogs.

void ShowLoginForm();
void ShowWizardForm();
void ShowSplashForm();
