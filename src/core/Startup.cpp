#include "Startup.h"

#include "AppWindows.h"
#include "Dialogs.h"
#include "Dialup.h"
#include "Extended.h"
#include "Registry.h"
#include "Session.h"
#include "Settings.h"
#include "Users.h"
#include "platform/Autostart.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/RegFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <unistd.h>

// The shipped files live in a static library: register them before use.
static void initCoreResources() {
    Q_INIT_RESOURCE(core);
}

const char* const BackupFileName = "Wendrel Backup Database.reg";
const char* const PreviousFileName = "Previous Wendrel Database.Reg";

namespace {

AppWindows* appWindows = nullptr;
std::unique_ptr<RegistryStore> openStore;
bool tidiedUp = false;

QString backupFile() {
    return AppDirectory + QLatin1String(BackupFileName);
}

QString programPath() {
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

} // namespace

AppWindows* Windows() {
    return appWindows;
}

void setAppWindows(AppWindows* windows) {
    appWindows = windows;
}

bool OpenDatabase() {
    AppDirectory = DataFolder::path() + '/';
    try {
        RegistryStore::OpenResult result = RegistryStore::open(DataFolder::databaseFile());
        openStore = std::move(result.store);
        RegistryObject = openStore.get();
        if (!result.setAsideName.isEmpty())
            MessageDlg(QStringLiteral("The Wendrel database was damaged and has been set aside as "
                                      "%1. A new database has been started.")
                           .arg(result.setAsideName),
                       MsgDlgType::Warning, mbOK);
        // The first start stores the locale's formats: a full disk shows here.
        FormatSettings formats = FormatSettings::loadOrCreate(*RegistryObject);
        formats.TwoDigitYearCenturyWindow = 50;
        setFmt(formats);
    } catch (const RegistryError& e) {
        // The store's text names the file and says why, in plain words.
        RegistryObject = nullptr;
        openStore.reset();
        MessageDlg(QString::fromStdString(e.what()), MsgDlgType::Error, mbOK);
        return false;
    } catch (const std::exception& e) {
        RegistryObject = nullptr;
        openStore.reset();
        MessageDlg(QStringLiteral("The Wendrel database could not be opened.\r\r%1")
                       .arg(QString::fromLocal8Bit(e.what())),
                   MsgDlgType::Error, mbOK);
        return false;
    }
    return true;
}

void CloseDatabase() {
    RegistryObject = nullptr;
    openStore.reset();
}

bool OfferBackupRestore() {
    NumberOfUsers = ReadUserCount();
    const QString backup = backupFile();
    if (NumberOfUsers != 0 || !QFileInfo(backup).isFile())
        return false;
    const int answer = MessageDlg("Wendrel has detected a previous database\rWould you like to "
                                  "restore previous settings, users and session information?",
                                  MsgDlgType::Confirmation, mbYes | mbNo);
    if (answer == mbYes) {
        // "/w": the editor imports once this program has ended, rather than
        // refuse the database of a running Wendrel.
        ShellExecuteOpen(QStringLiteral("wendrel-regedit"), "/w \"" + backup + '"', AppDirectory,
                         SW_SHOW);
        MessageDlg("Wendrel will now be closed. Please reload wendrel for the new database to "
                   "take effect.",
                   MsgDlgType::Information, mbOK);
        return true;
    }
    // Never replace an older declined backup, and never call a failed rename
    // done: the user is told where the backup still lies.
    const QString previous = AppDirectory + QLatin1String(PreviousFileName);
    QString failure;
    if (QFileInfo::exists(previous))
        failure = QStringLiteral("a file of that name already exists");
    else if (!QFile::rename(backup, previous))
        failure = QStringLiteral("the file could not be renamed");
    if (failure.isEmpty())
        MessageDlg("If you want to restore the old database in the future, locate the file "
                   "'Previous Wendrel Database.Reg' in the wendrel directory.",
                   MsgDlgType::Information, mbOK);
    else
        MessageDlg(QStringLiteral("The previous database could not be kept as '%1': %2.\r\r"
                                  "It is still in the file '%3'.")
                       .arg(QLatin1String(PreviousFileName), failure, backup),
                   MsgDlgType::Warning, mbOK);
    return false;
}

void RegisterAsServiceProcess(int, int) {}

void AddSystemTrayIcon() {
    TRACK("Global Unit", "AddSystemTrayIcon");
    if (appWindows)
        appWindows->AddTrayIcon();
}

void InitialiseApplication() {
    TRACK("Global Unit", "InitialiseApplication");
    SavedCurrencyDecimals = Fmt().CurrencyDecimals;
    LogOutUser();
    if (AutoLogonLastUser && NumberOfUsers != 0) {
        IsAdmin = PreviousUser == 1 && !AlwaysPromptPassword;
        // A previous user beyond the users that exist is nobody to log in.
        if (AlwaysPromptPassword || PreviousUser <= 0 || PreviousUser > NumberOfUsers) {
            ShowLoginForm();
        } else {
            CurrentUser = PreviousUser;
            LoginUser();
        }
    }
    if (appWindows) {
        const int width = appWindows->ScreenWidth();
        const int height = appWindows->ScreenHeight();
        if (!(width > TaskBarWindowX && height > TaskBarWindowY)) {
            TaskBarWindowX = static_cast<int>(
                std::nearbyint(width / 2.0 - appWindows->TaskBarWindowWidth() / 2.0));
            TaskBarWindowY = 0;
        }
        appWindows->PlaceTaskBarWindow(TaskBarWindowX, TaskBarWindowY);
    }
    if (ShowSplashFormSetting)
        ShowSplashForm();
    if (NumberOfUsers == 0)
        ShowWizardForm();
}

void CloseAppAndTidy() {
    TRACK("Global Unit", "CloseAppAndTidy");
    if (tidiedUp)
        return;
    tidiedUp = true;
    // Each step stands alone: a database that refuses a write must not keep
    // the backup from being made or the tray icon from going.
    try {
        WriteKeptSessionRecordsAtExit();
        WriteSettingsToDatabase();
        const QString path = LoadAtStartUp ? programPath() : QString();
        WriteRegStringAbsolute("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Wendrel",
                               path);
        if (!Autostart::apply(path))
            MessageDlg(QStringLiteral("The start-up entry '%1' could not be written.")
                           .arg(Autostart::entryFile()),
                       MsgDlgType::Warning, mbOK);
    } catch (const RegistryError&) {
        TellUnwritableStore();
    } catch (const std::exception& e) {
        MessageDlg(InternalErrorText(QString(), QString::fromLocal8Bit(e.what())),
                   MsgDlgType::Error, mbOK);
    }
    if (DisconnectOnExit)
        HangUpAllConnections();
    if (!DontBackupDatabase)
        ShellExecuteOpen(QStringLiteral("wendrel-regedit"),
                         QStringLiteral("/E \"%1\" \"%2\"").arg(backupFile(), RegFile::ProductKey),
                         QString(), SW_HIDE);
    if (appWindows)
        appWindows->RemoveTrayIcon();
}

void ResetTidyUp() {
    tidiedUp = false;
}

int RunProgram(const QStringList& arguments) {
    // Every program started from here, in whatever folder, finds this data
    // folder.
    DataFolder::settleInEnvironment();
    // A copy started by a restart waits for the ending copy to let go.
    InstanceLock lock;
    const InstanceLock::State state = arguments.contains(QStringLiteral("QuitReload"))
                                          ? lock.acquireWithin(10000)
                                          : lock.acquire();
    if (state == InstanceLock::State::HeldByOther)
        return 0;
    // Only another copy ends a start quietly: without the lock, two copies
    // would run on one database and charge one line twice.
    if (state == InstanceLock::State::Failed) {
        MessageDlg(QStringLiteral("Wendrel cannot start. %1").arg(lock.failure()),
                   MsgDlgType::Error, mbOK);
        return 1;
    }
    TRACK("Wendrel Main Unit", "N/A");
    if (!OpenDatabase())
        return 1;
    initCoreResources();
    DataFolder::seed();
    OriginalCurrencyString = Fmt().CurrencyString;
    if (appWindows) {
        TaskBarWindowX = static_cast<int>(std::nearbyint(appWindows->ScreenWidth() / 2.0 - 70.5));
        TaskBarWindowY = 0;
    }
    if (OfferBackupRestore()) {
        CloseDatabase();
        return 0;
    }
    ReadSettingsFromDatabase();
    if (!AllowToBeExited)
        RegisterAsServiceProcess(static_cast<int>(getpid()), 1);
    int exitCode = 0;
    if (appWindows) {
        appWindows->CreatePermanentWindows();
        AddSystemTrayIcon();
        InitialiseApplication();
        exitCode = appWindows->RunMessageLoop();
    }
    CloseDatabase();
    return exitCode;
}
