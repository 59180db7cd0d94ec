#pragma once
// The procedures that open the dialogs, one per dialog, so that every caller
// opens a dialog the same way. The windows register a host that knows how to
// create each one; without a host nothing opens.

enum class DialogId {
    EditSession,
    Login,
    TimeZone,
    TimeZoneCopy,
    SaveTimeZone,
    Holiday,
    TimezonePresets,
    TipOfTheDay,
    About,
    Splash,
    Wizard,
    Main,
    SessionPrint,
    Report,
    Settings,
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Brings the dialog to the front when it is open; otherwise creates it,
    // shows it (modally, but for the account window) and releases it.
    virtual void ShowDialog(DialogId id) = 0;
    // No dialog of those that count is open and the bill window is hidden.
    virtual bool NoDialogOpen() const = 0;
};

DialogHost* Dialogs();
void setDialogHost(DialogHost* host);

void ShowEditSessionForm();
void ShowLoginForm();
void ShowTimeZoneForm();
void ShowTimeZoneCopyForm();
void ShowSaveTimeZoneForm();
void ShowHolidayForm();
void ShowTimezonePresetsForm();
void ShowTipOfTheDayForm();
void ShowAboutForm();
void ShowSplashForm();
void ShowWizardForm();
void ShowMainForm();
void ShowSessionPrintForm();
void ShowReportForm();
void ShowSettingsForm();
// The settings dialog opened from the report window's Graph Setup is
// captioned for the report: set while that showing creates it.
bool SettingsOpenedFromReport();
void SetSettingsOpenedFromReport(bool fromReport);
// True with no host (no windows, so no dialog can be open).
bool NoDialogOpen();
