/*
 * Passes each Show...Form call on to the registered dialog host as its DialogId, so callers never
 * touch the host directly. Until setDialogHost stores a host, every Show call does nothing and
 * NoDialogOpen reports true. The file also keeps the settings-from-report flag, which only its
 * setter changes.
 */
#include "Dialogs.h"

namespace {
// Only stored and read here, never created or deleted, so whoever registers the host decides its
// lifetime.
DialogHost* host = nullptr;

void show(DialogId id) {
    if (host)
        host->ShowDialog(id);
}
} // namespace

DialogHost* Dialogs() {
    return host;
}
void setDialogHost(DialogHost* dialogHost) {
    host = dialogHost;
}

void ShowEditSessionForm() {
    show(DialogId::EditSession);
}
void ShowLoginForm() {
    show(DialogId::Login);
}
void ShowTimeZoneForm() {
    show(DialogId::TimeZone);
}
void ShowTimeZoneCopyForm() {
    show(DialogId::TimeZoneCopy);
}
void ShowSaveTimeZoneForm() {
    show(DialogId::SaveTimeZone);
}
void ShowHolidayForm() {
    show(DialogId::Holiday);
}
void ShowTimezonePresetsForm() {
    show(DialogId::TimezonePresets);
}
void ShowTipOfTheDayForm() {
    show(DialogId::TipOfTheDay);
}
void ShowAboutForm() {
    show(DialogId::About);
}
void ShowSplashForm() {
    show(DialogId::Splash);
}
void ShowWizardForm() {
    show(DialogId::Wizard);
}
void ShowMainForm() {
    show(DialogId::Main);
}
void ShowSessionPrintForm() {
    show(DialogId::SessionPrint);
}
void ShowReportForm() {
    show(DialogId::Report);
}
void ShowSettingsForm() {
    show(DialogId::Settings);
}
bool NoDialogOpen() {
    // With no host there are no windows, so no dialog can be open.
    return !host || host->NoDialogOpen();
}

namespace {
// False until SetSettingsOpenedFromReport sets it.
bool settingsFromReport = false;
} // namespace

bool SettingsOpenedFromReport() {
    return settingsFromReport;
}

void SetSettingsOpenedFromReport(bool fromReport) {
    settingsFromReport = fromReport;
}
