/*
 * Holds every setting as a global and drives default, read and write from one table. The table
 * pairs each stored value name with its variable and built-in default through std::variant, so one
 * std::visit routine per action covers every type. The defaults are set during static
 * initialization, after the table and the variables defined above them in this file.
 * ReadSettingsFromDatabase then overwrites each variable from the store, rejecting integers
 * outside their ranges and patching some empty or invalid texts as their rows are reached.
 * WriteSettingsToDatabase writes the same rows back in one transaction, in the stored order rather
 * than the table's.
 */
#include "Settings.h"

#include "Extended.h"
#include "Registry.h"
#include "StoredNames.h"
#include "platform/Locale.h"

#include <algorithm>
#include <limits>
#include <variant>

int NumberOfUsers;
int PreviousUser;
bool DeletePrompt;
bool ShowGridLines;
bool LoadAtStartUp;
bool SeperateDays;
bool DisplayBillWindow;
bool UseStandardToolbar;
bool ShowSplashFormSetting;
bool AutoWebUpdate;
bool PromptOnExit;
bool OverrideCurrency;
QString OverrideCurrencyString;
bool DisconnectOnExit;
bool AllowToBeExited;
bool DisableDialUp;
bool AdminSettingsLockOut;
bool AlwaysPromptPassword;
bool DontBackupDatabase;
bool CheckClockTamper;
bool ShowTaskBarWindow;
// Given 0 here because SetDefaultSettings skips these two; RunProgram centres the window before
// the settings are read.
int TaskBarWindowX = 0;
int TaskBarWindowY = 0;
bool AutoLogonLastUser;
int ModemDetectionType;
bool AutoOpenSession;
bool ProgramRunOnFullConnect;
bool ShowCostsBeforeTime;
bool ShowFloatingWindow;
int ModemCorrectionFactor;
bool SessionChargesStartTimeZone;
bool ShowMonitorSessionCost;
bool ShowMonitorSessionTime;
bool ShowMonitorDailyCost;
bool ShowMonitorAccountCost;
bool ShowMonitorReceived;
bool ShowMonitorTransmitted;
int SessionMonitorFontSize;
bool SessionMonitorFontBold;
bool AutoClockCorrect;
QString NTPClockServer;
bool PlaySoundOnConnect;
bool PlaySoundOnDisconnect;
QString ConnectionSound;
QString DisconnectionSound;
bool AutoHangupConnection;
int HangupMinimumBytes;
int HangupTime;
int StartGraphColor;
int FinishGraphColor;
int GraphSeriesColor;
bool DisplayGraphAs3D;
bool ShowValueMarkers;
bool AnimatedZoom;
bool FillGraphBackground;
bool ShowTipForm;

QString CurrentTimezonePresetName;
QString AppDirectory;
QString OriginalCurrencyString;
// Holds 2 until InitialiseApplication stores the locale's currency decimals.
int SavedCurrencyDecimals = 2;

const QStringList PresetTimeServers = {
    QStringLiteral("pool.ntp.org"),
    QStringLiteral("europe.pool.ntp.org"),
    QStringLiteral("north-america.pool.ntp.org"),
    QStringLiteral("asia.pool.ntp.org"),
    QStringLiteral("oceania.pool.ntp.org"),
};

namespace {

using Target = std::variant<bool*, int*, QString*>;
using Default = std::variant<bool, int, const char*>;

// One row per setting. name is the stored value name and target picks the read and write routine.
// initial must hold the matching alternative (bool for bool*, int for int*, const char* for
// QString*), since SetDefaultSettings takes it out with std::get, which throws on a mismatch.
struct Setting {
    const char* name;
    Target target;
    Default initial;
};

// Rows 3 to 56 of the settings table, in the order they are read.
const Setting properties[] = {
    {"DeletePrompt", &DeletePrompt, true},
    {"ShowGridLines", &ShowGridLines, true},
    {"LoadAtStartUp", &LoadAtStartUp, true},
    {"SeperateDays", &SeperateDays, true},
    {"DisplayBillWindow", &DisplayBillWindow, true},
    {"UseStandardToolbar", &UseStandardToolbar, false},
    {"ShowSplashForm", &ShowSplashFormSetting, true},
    {"AutoWebUpdate", &AutoWebUpdate, true},
    {"PromptOnExit", &PromptOnExit, true},
    {"OverrideCurrency", &OverrideCurrency, false},
    {"OverrideCurrencyString", &OverrideCurrencyString, ""},
    {"DisconnectOnExit", &DisconnectOnExit, false},
    {"AllowToBeExited", &AllowToBeExited, true},
    {"DisableDialUp", &DisableDialUp, false},
    {"AdminSettingsLockOut", &AdminSettingsLockOut, true},
    {"AlwaysPromptPassword", &AlwaysPromptPassword, false},
    {"DontBackupDatabase", &DontBackupDatabase, false},
    {"CheckClockTamper", &CheckClockTamper, false},
    {"ShowTaskBarWindow", &ShowTaskBarWindow, true},
    {"TaskBarWindowX", &TaskBarWindowX, 0},
    {"TaskBarWindowY", &TaskBarWindowY, 0},
    {"AutoLogonLastUser", &AutoLogonLastUser, true},
    {"ModemDetectionType", &ModemDetectionType, 1},
    {"AutoOpenSession", &AutoOpenSession, true},
    {"ProgramRunOnFullConnect", &ProgramRunOnFullConnect, true},
    {"ShowCostsBeforeTime", &ShowCostsBeforeTime, false},
    {"ShowFloatingWindow", &ShowFloatingWindow, true},
    {"ModemCorrectionFactor", &ModemCorrectionFactor, 10},
    {"SessionChargesStartTimeZone", &SessionChargesStartTimeZone, true},
    {"ShowMonitorSessionCost", &ShowMonitorSessionCost, true},
    {"ShowMonitorSessionTime", &ShowMonitorSessionTime, true},
    {"ShowMonitorDailyCost", &ShowMonitorDailyCost, true},
    {"ShowMonitorAccountCost", &ShowMonitorAccountCost, true},
    {"ShowMonitorReceived", &ShowMonitorReceived, false},
    {"ShowMonitorTransmitted", &ShowMonitorTransmitted, false},
    {"SessionMonitorFontSize", &SessionMonitorFontSize, 8},
    {"SessionMonitorFontBold", &SessionMonitorFontBold, false},
    {"AutoClockCorrect", &AutoClockCorrect, true},
    {"NTPClockServer", &NTPClockServer, ""},
    {"PlaySoundOnConnect", &PlaySoundOnConnect, true},
    {"PlaySoundOnDisconnect", &PlaySoundOnDisconnect, true},
    {"ConnectionSound", &ConnectionSound, ""},
    {"DisconnectionSound", &DisconnectionSound, ""},
    {"AutoHangupConnection", &AutoHangupConnection, false},
    {"HangupMinimumBytes", &HangupMinimumBytes, 1000},
    {"HangupTime", &HangupTime, 30},
    {"StartGraphColor", &StartGraphColor, 16777088},
    {"FinishGraphColor", &FinishGraphColor, 16777215},
    {"GraphSeriesColor", &GraphSeriesColor, 13172661},
    {"DisplayGraphAs3D", &DisplayGraphAs3D, true},
    {"ShowValueMarkers", &ShowValueMarkers, false},
    {"AnimatedZoom", &AnimatedZoom, false},
    {"FillGraphBackground", &FillGraphBackground, true},
    {"ShowTipForm", &ShowTipForm, true},
};

// What a stored integer may hold; one outside its range reads as missing, so
// a damaged or hostile value leaves the default in force.
struct Range {
    // Matched by address against the int* of a table row.
    const int* setting;
    int min, max;
};
constexpr int MaxColour = 0xFFFFFF;
constexpr Range ranges[] = {
    {&TaskBarWindowX, -32768, 32767}, // the window system's coordinates
    {&TaskBarWindowY, -32768, 32767},
    {&ModemDetectionType, 0, 2},
    {&ModemCorrectionFactor, 0, 3600}, // seconds of dialling: an hour at most
    {&SessionMonitorFontSize, 1, 72},
    {&HangupMinimumBytes, 0, std::numeric_limits<int>::max()},
    {&HangupTime, 0, 999}, // minutes, as the settings dialog offers
    {&StartGraphColor, 0, MaxColour},
    {&FinishGraphColor, 0, MaxColour},
    {&GraphSeriesColor, 0, MaxColour},
};

// A linear search by address; a setting with no row accepts any value. Example: a stored
// ModemDetectionType of 5 lies outside 0 to 2, so the call returns false.
bool inRange(const int* setting, int value) {
    for (const Range& r : ranges)
        if (r.setting == setting)
            return value >= r.min && value <= r.max;
    return true;
}

// The row of a setting, found by its variable so its name stays in the table.
const Setting& property(Target setting) {
    // Comparing variants compares both the held type and the pointer. A variable absent from the
    // table reaches Q_UNREACHABLE, so only table variables may be passed.
    for (const Setting& s : properties)
        if (s.target == setting)
            return s;
    Q_UNREACHABLE();
}

void readSetting(const Setting& s, const QString& key) {
    std::visit(
        [&](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<T, bool>)
                ReadRegBool(s.name, key, *target);
            else if constexpr (std::is_same_v<T, int>) {
                // The integer is read into a copy seeded with the current value, so a value that
                // fails inRange never reaches the variable and the earlier value stays.
                int value = *target;
                if (ReadRegInteger(s.name, key, value) && inRange(target, value))
                    *target = value;
            } else
                ReadRegString(s.name, key, *target);
        },
        s.target);
}

// Integers are written as they are, with no range check.
void writeSetting(const Setting& s, const QString& key) {
    std::visit(
        [&](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<T, bool>)
                WriteRegBool(s.name, key, *target);
            else if constexpr (std::is_same_v<T, int>)
                WriteRegInteger(s.name, key, *target);
            else
                WriteRegString(s.name, key, *target);
        },
        s.target);
}

} // namespace

void SetDefaultSettings() {
    NumberOfUsers = 0;
    PreviousUser = 0;
    for (const Setting& s : properties) {
        if (s.target == Target(&TaskBarWindowX) || s.target == Target(&TaskBarWindowY))
            continue;
        std::visit(
            [&](auto* target) {
                using T = std::remove_pointer_t<decltype(target)>;
                // String defaults are stored as const char* and built as UTF-8 QStrings. Every
                // other type is copied out of initial as the same type as its target.
                if constexpr (std::is_same_v<T, QString>)
                    *target = QString::fromUtf8(std::get<const char*>(s.initial));
                else
                    *target = std::get<T>(s.initial);
            },
            s.target);
    }
}

namespace {
// Built-in defaults hold from the start of the run.
const bool defaultsSet = (SetDefaultSettings(), true);
} // namespace

void ReadSettingsFromDatabase() {
    TRACK("Global Unit", "ReadSettingsFromDatabase");
    // NumberOfUsers is read first because it bounds PreviousUser. Example: with 3 users, a stored
    // 5 is rejected and PreviousUser keeps its earlier value; 0 is accepted.
    NumberOfUsers = ReadUserCount();
    int previous = 0;
    if (ReadRegInteger(StoredName::PreviousUser, StoredName::General, previous) && previous >= 0 &&
        previous <= NumberOfUsers)
        PreviousUser = previous;
    // The fix-ups below rely on the table order. OverrideCurrency is read before
    // OverrideCurrencyString, and ConnectionSound before DisconnectionSound, so each check sees
    // values already read in this pass.
    for (const Setting& s : properties) {
        readSetting(s, StoredName::Properties);
        if (s.target == Target(&OverrideCurrencyString)) {
            // A symbol is plain text of a few characters; anything else
            // (markup, a page of text) reads as missing.
            if (!IsCurrencySymbol(OverrideCurrencyString))
                OverrideCurrencyString.clear();
            // Set on every read, so turning the override off brings back the locale's symbol kept
            // in OriginalCurrencyString.
            Fmt().CurrencyString =
                OverrideCurrency ? OverrideCurrencyString : OriginalCurrencyString;
        } else if (s.target == Target(&NTPClockServer) && NTPClockServer.isEmpty())
            NTPClockServer = PresetTimeServers.first();
        else if (s.target == Target(&DisconnectionSound)) {
            if (ConnectionSound.isEmpty())
                ConnectionSound = AppDirectory + "Ringin.wav";
            if (DisconnectionSound.isEmpty())
                DisconnectionSound = AppDirectory + "Ringout.wav";
        }
    }
}

int ReadUserCount() {
    int count = 0;
    ReadRegInteger(StoredName::NumberOfUsers, StoredName::General, count);
    // Without an open store there are no keys to count, so the result is 0.
    if (count <= 0 || !RegistryObject)
        return 0;
    // "User<n>", n from 1 without leading zeros, in any case.
    const auto isUserKey = [](const QString& key) {
        const qsizetype n = StoredName::User.size();
        // The size check rejects the bare prefix, and the first digit must be 1 to 9, which rules
        // out a number with a leading zero.
        if (!key.startsWith(StoredName::User, Qt::CaseInsensitive) || key.size() <= n ||
            key[n] < u'1' || key[n] > u'9')
            return false;
        return std::all_of(key.cbegin() + n + 1, key.cend(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    const QStringList keys = RegistryObject->subKeys(ProductPath(QString()));
    const auto users = std::count_if(keys.cbegin(), keys.cend(), isUserKey);
    // The stored count is capped by the number of matching keys. Example: a count of 5 with keys
    // User1, user2 and User01 gives min(5, 2) = 2.
    return int(std::min<qsizetype>(count, users));
}

void WriteSettingsToDatabase() {
    TRACK("Global Unit", "WriteSettingsToDatabase");
    // Committed only after the last write; an exception from any write leaves it uncommitted.
    StoreTransaction t;
    WriteRegInteger(StoredName::NumberOfUsers, StoredName::General, NumberOfUsers);
    WriteRegInteger(StoredName::PreviousUser, StoredName::General, PreviousUser);
    // The stored order differs from the read order: "SessionChargesStartTimeZone"
    // comes before the three settings that precede it in the table, and the
    // preset name between the sounds and the idle hang-up.
    auto writeRange = [](Target first, Target last) {
        // Writes every row from first through last inclusive, in table order. first must come no
        // later than last, otherwise writing runs on to the end of the table.
        bool on = false;
        for (const Setting& s : properties) {
            if (s.target == first)
                on = true;
            if (on)
                writeSetting(s, StoredName::Properties);
            if (s.target == last)
                break;
        }
    };
    // Together these calls write each table row once; a row added to the table must fall inside
    // one of the ranges, or it is never written.
    writeRange(&DeletePrompt, &ProgramRunOnFullConnect);
    writeSetting(property(&SessionChargesStartTimeZone), StoredName::Properties);
    writeRange(&ShowCostsBeforeTime, &ModemCorrectionFactor);
    writeRange(&ShowMonitorSessionCost, &DisconnectionSound);
    WriteRegString(StoredName::CurrentTimezonePresetName, StoredName::Properties,
                   CurrentTimezonePresetName);
    writeRange(&AutoHangupConnection, &ShowTipForm);
    t.commit();
}
