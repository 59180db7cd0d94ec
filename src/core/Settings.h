#pragma once
// The settings: one global per setting, named after its value under
// "Properties" (or "General"), each starting with its built-in default.
// Dialogs change only the variables; ReadSettingsFromDatabase and
// WriteSettingsToDatabase move them to and from the database.

#include <QString>
#include <QStringList>

// "General"
extern int NumberOfUsers;
extern int PreviousUser;
// "Properties"
extern bool DeletePrompt;
extern bool ShowGridLines;
extern bool LoadAtStartUp;
extern bool SeperateDays;
extern bool DisplayBillWindow;
extern bool UseStandardToolbar;
// The setting "ShowSplashForm"; the name itself belongs to the procedure that
// shows the splash window.
extern bool ShowSplashFormSetting;
extern bool AutoWebUpdate;
extern bool PromptOnExit;
extern bool OverrideCurrency;
extern QString OverrideCurrencyString;
extern bool DisconnectOnExit;
extern bool AllowToBeExited;
extern bool DisableDialUp;
extern bool AdminSettingsLockOut;
extern bool AlwaysPromptPassword;
extern bool DontBackupDatabase;
extern bool CheckClockTamper;
extern bool ShowTaskBarWindow;
extern int TaskBarWindowX;
extern int TaskBarWindowY;
extern bool AutoLogonLastUser;
extern int ModemDetectionType;
extern bool AutoOpenSession;
extern bool ProgramRunOnFullConnect;
extern bool ShowCostsBeforeTime;
extern bool ShowFloatingWindow;
extern int ModemCorrectionFactor;
extern bool SessionChargesStartTimeZone;
extern bool ShowMonitorSessionCost;
extern bool ShowMonitorSessionTime;
extern bool ShowMonitorDailyCost;
extern bool ShowMonitorAccountCost;
extern bool ShowMonitorReceived;
extern bool ShowMonitorTransmitted;
extern int SessionMonitorFontSize;
extern bool SessionMonitorFontBold;
extern bool AutoClockCorrect;
extern QString NTPClockServer;
extern bool PlaySoundOnConnect;
extern bool PlaySoundOnDisconnect;
extern QString ConnectionSound;
extern QString DisconnectionSound;
extern bool AutoHangupConnection;
extern int HangupMinimumBytes;
extern int HangupTime;
extern int StartGraphColor;
extern int FinishGraphColor;
extern int GraphSeriesColor;
extern bool DisplayGraphAs3D;
extern bool ShowValueMarkers;
extern bool AnimatedZoom;
extern bool FillGraphBackground;
extern bool ShowTipForm;

// The logged-in user's preset name; a copy is written with the settings.
extern QString CurrentTimezonePresetName;

// The program's folder (the data folder) with a trailing separator.
extern QString AppDirectory;
// The locale's currency symbol as found at start, to undo the override.
extern QString OriginalCurrencyString;
// The locale's currency decimals as found at start.
extern int SavedCurrencyDecimals;

// The public time servers the settings offer; the first is the default.
extern const QStringList PresetTimeServers;

void ReadSettingsFromDatabase();
// "NumberOfUsers", bounded by the keys below the product key (the users are
// among them); 0 when missing or below 0.
int ReadUserCount();
void WriteSettingsToDatabase();
// Puts every setting back to its built-in default (TaskBarWindowX and
// TaskBarWindowY, which have none, are left alone).
void SetDefaultSettings();
