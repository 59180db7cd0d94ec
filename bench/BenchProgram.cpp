/*
 * Prepares a folder where Wendrel's start-up runs with no one at the keyboard, and answers its
 * message boxes. PrepareProgramFolder puts wendrel.db into homeFolder, installs it as
 * RegistryObject for the settings calls, and clears the global again before returning.
 * ReportingMessages prints each box's text as a "message=" line for the parent.
 */
#include "BenchProgram.h"

#include "BenchData.h"

#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>

#include <cstdio>

const char* const PreparedSettingsNote =
    "auto log-on of the generated user, no splash window, no time server, no sounds, no backup";

bool PrepareProgramFolder(const QString& sourceFolder, const QString& homeFolder, QString* error) {
    QDir().mkpath(homeFolder);
    const QString database = QDir(homeFolder).filePath(QStringLiteral("wendrel.db"));
    if (sourceFolder.isEmpty()) {
        if (!WriteBenchDatabase(homeFolder)) {
            *error = QStringLiteral("could not generate the database in %1").arg(homeFolder);
            return false;
        }
    } else if (!QFile::copy(QDir(sourceFolder).filePath(QStringLiteral("wendrel.db")), database)) {
        *error = QStringLiteral("no wendrel.db in %1").arg(sourceFolder);
        return false;
    }

    auto opened = RegistryStore::open(database);
    if (!opened.store) {
        *error = QStringLiteral("cannot open %1").arg(database);
        return false;
    }
    RegistryObject = opened.store.get();
    AppDirectory = homeFolder + '/';
    setFmt(FormatSettings::loadOrCreate(*RegistryObject));
    // Defaults come first and stored settings are read over them, so the overrides below win over
    // both before being written back.
    SetDefaultSettings();
    ReadSettingsFromDatabase();
    PreviousUser = 1;
    AutoLogonLastUser = true;
    AlwaysPromptPassword = false;
    ShowSplashFormSetting = false;
    AutoClockCorrect = false;
    PlaySoundOnConnect = false;
    PlaySoundOnDisconnect = false;
    DontBackupDatabase = true;
    ShowTaskBarWindow = true;
    WriteSettingsToDatabase();

    WriteAllDayTariff();
    // The store closes when opened goes out of scope, so the global must not outlive it.
    RegistryObject = nullptr;
    return true;
}

int ReportingMessages::messageDlg(const QString& text, MsgDlgType, int buttons, int) {
    std::printf("message=%s\n", qPrintable(QString(text).replace('\r', ' ')));
    std::fflush(stdout);
    // Returns the lowest button bit that is set, up to mbIgnore. For example, buttons with bits 2
    // and 4 set give 2, and no bit set gives mbCancel.
    for (int button = 1; button <= mbIgnore; button <<= 1)
        if (buttons & button)
            return button;
    return mbCancel;
}
